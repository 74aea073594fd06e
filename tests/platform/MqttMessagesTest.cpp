#include <gtest/gtest.h>

#include <string>

#include "adapters/posix/MqttMessages.h"
#include "support/TempDir.h"

namespace {

using baromon::platform::BrokerAddress;
using baromon::platform::completePassword;
using baromon::platform::discoveryConfigs;
using baromon::platform::hundredthsText;
using baromon::platform::parseBrokerUrl;
using baromon::platform::ReadingGate;
using baromon::platform::recordJson;
using baromon::platform::RecordQueue;
using baromon::platform::TelemetryReading;
using baromon::platform::TelemetryRecord;
using baromon::platform::tenthsText;
using baromon::platform::validStation;

BrokerAddress parsed(const std::string& url) {
  std::string error;
  auto broker = parseBrokerUrl(url, error);
  EXPECT_TRUE(broker.has_value()) << url << ": " << error;
  return broker.value_or(BrokerAddress{});
}

TEST(BrokerUrl, SchemesGiveTheirPortsAndTls) {
  const BrokerAddress plain = parsed("mqtt://broker.local");
  EXPECT_FALSE(plain.tls);
  EXPECT_EQ(plain.host, "broker.local");
  EXPECT_EQ(plain.port, 1883);
  EXPECT_TRUE(plain.user.empty());
  EXPECT_FALSE(plain.password.has_value());
  const BrokerAddress secure = parsed("mqtts://broker.local/");
  EXPECT_TRUE(secure.tls);
  EXPECT_EQ(secure.port, 8883);
  EXPECT_EQ(parsed("mqtt://10.0.0.2:11883").port, 11883);
}

TEST(BrokerUrl, UserPasswordAndEscapes) {
  const BrokerAddress b = parsed("mqtt://ha%40home:p%3Ass@w%25rd@host:1884");
  EXPECT_EQ(b.user, "ha@home");
  ASSERT_TRUE(b.password.has_value());
  EXPECT_EQ(*b.password, "p:ss@w%rd");
  EXPECT_EQ(b.host, "host");
  EXPECT_EQ(b.port, 1884);
  // A user alone has no password yet: the file or the environment may give it.
  const BrokerAddress userOnly = parsed("mqtt://logger@host");
  EXPECT_EQ(userOnly.user, "logger");
  EXPECT_FALSE(userOnly.password.has_value());
  // An empty password is a password.
  EXPECT_EQ(parsed("mqtt://logger:@host").password, std::string());
}

TEST(BrokerUrl, Ipv6Addresses) {
  const BrokerAddress b = parsed("mqtt://[::1]:1999");
  EXPECT_EQ(b.host, "::1");
  EXPECT_EQ(b.port, 1999);
  EXPECT_EQ(parsed("mqtts://[fe80::1]").port, 8883);
}

TEST(BrokerUrl, MalformedOnesAreRefusedWithAReason) {
  for (const char* url :
       {"", "tcp://host", "mqtt://", "mqtt://host:0", "mqtt://host:65536", "mqtt://host:12a",
        "mqtt://host:", "mqtt://::1:1883", "mqtt://[::1", "mqtt://[::1]x", "mqtt://host/topic",
        "mqtt://:pw@host", "mqtt://u:%zz@host", "mqtt://u:%4@host", "mqtt://u@"}) {
    std::string error;
    EXPECT_FALSE(parseBrokerUrl(url, error).has_value()) << url;
    EXPECT_FALSE(error.empty()) << url;
  }
}

TEST(BrokerPassword, TheUrlThenTheFileThenTheEnvironment) {
  baromon::fakes::TempDir dir;
  dir.write("pw", "from-file\r\nsecond line\n");
  std::string error;
  BrokerAddress inUrl = parsed("mqtt://u:from-url@h");
  ASSERT_TRUE(completePassword(inUrl, dir.path() + "/pw", "from-env", error));
  EXPECT_EQ(inUrl.password, "from-url");
  BrokerAddress fromFile = parsed("mqtt://u@h");
  ASSERT_TRUE(completePassword(fromFile, dir.path() + "/pw", "from-env", error));
  EXPECT_EQ(fromFile.password, "from-file");
  BrokerAddress fromEnvironment = parsed("mqtt://u@h");
  ASSERT_TRUE(completePassword(fromEnvironment, "", "from-env", error));
  EXPECT_EQ(fromEnvironment.password, "from-env");
  BrokerAddress none = parsed("mqtt://u@h");
  ASSERT_TRUE(completePassword(none, "", nullptr, error));
  EXPECT_FALSE(none.password.has_value());
}

TEST(BrokerPassword, AMissingOrEmptyFileIsAnErrorNotAnEmptyPassword) {
  baromon::fakes::TempDir dir;
  dir.write("blank", "");
  for (const std::string& file : {dir.path() + "/missing", dir.path() + "/blank"}) {
    BrokerAddress b = parsed("mqtt://u@h");
    std::string error;
    EXPECT_FALSE(completePassword(b, file, "from-env", error)) << file;
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_FALSE(b.password.has_value());
    // The reason is the file's own, not a stale error number ("Success").
    EXPECT_NE(error.find(file.back() == 'k' ? "is empty" : "No such file"), std::string::npos) << error;
  }
}

TEST(Station, OneTopicLevelOnly) {
  std::string error;
  EXPECT_TRUE(validStation("boat-1.local", error));
  EXPECT_TRUE(validStation(std::string(64, 's'), error));
  for (const std::string& name : {std::string(), std::string(65, 's'), std::string("a/b"), std::string("a+"),
                                  std::string("#"), std::string("a\nb")}) {
    EXPECT_FALSE(validStation(name, error)) << name;
  }
}

TEST(ValueTexts, SignsAndDecimalsBelowOne) {
  EXPECT_EQ(hundredthsText(101325), "1013.25");
  EXPECT_EQ(hundredthsText(99805), "998.05");
  EXPECT_EQ(hundredthsText(0), "0.00");
  EXPECT_EQ(tenthsText(-3), "-0.3");
  EXPECT_EQ(tenthsText(-15), "-1.5");
  EXPECT_EQ(tenthsText(0), "0.0");
  EXPECT_EQ(tenthsText(999), "99.9");
  EXPECT_EQ(tenthsText(-999), "-99.9");
}

TEST(RecordMessage, JsonNamedByItsTimeWithEscapedStation) {
  TelemetryRecord r;
  r.timeUtc = "2026-12-09T05:35:00Z";
  r.counter = 12;
  r.pressure = 98810;
  r.tendency1h = -3;
  r.tendency3h = 52;
  r.variation = 4;
  EXPECT_EQ(
      recordJson("quay \"3\"", r),
      "{\"time\":\"2026-12-09T05:35:00Z\",\"station\":\"quay \\\"3\\\"\",\"counter\":12,\"pressure\":988.10,"
      "\"tendency1h\":-0.3,\"tendency3h\":5.2,\"variation\":0.4}");
}

std::string deviceOf(const std::string& payload) {
  const auto at = payload.find("\"device\":{");
  return at == std::string::npos ? std::string() : payload.substr(at, payload.find('}', at) - at + 1);
}

TEST(Discovery, OneRetainedConfigPerSensorWithTheHubsFields) {
  const auto all = discoveryConfigs("boat.1");
  std::vector<baromon::platform::Message> configs;
  for (const auto& c : all) {
    if (c.topic.rfind("homeassistant/sensor/", 0) == 0) {
      configs.push_back(c);
    }
  }
  ASSERT_EQ(configs.size(), 7u);
  for (const auto& c : configs) {
    EXPECT_TRUE(c.retained);
    EXPECT_EQ(c.topic.rfind("homeassistant/sensor/boat_1_", 0), 0u) << c.topic;
    for (const char* field : {"\"name\"", "\"unique_id\"", "\"state_topic\":\"baromon/boat.1/", "\"device\"",
                              "\"state_class\":\"measurement\"", "\"unit_of_measurement\"",
                              "\"availability_topic\":\"baromon/boat.1/status\""}) {
      EXPECT_NE(c.payload.find(field), std::string::npos) << c.topic << " lacks " << field;
    }
  }
  EXPECT_NE(configs[0].payload.find("\"device_class\":\"atmospheric_pressure\""), std::string::npos);
}

// The alarm is on or off, not a measurement: a binary sensor whose payloads are exactly what
// the alarm topic carries, on the same device and available by the same status.
TEST(Discovery, TheAlarmIsABinarySensorOfTheSameDevice) {
  const auto all = discoveryConfigs("boat.1");
  std::vector<baromon::platform::Message> alarms;
  for (const auto& c : all) {
    if (c.topic.find("alarm") != std::string::npos) {
      alarms.push_back(c);
    }
  }
  ASSERT_EQ(alarms.size(), 1u);
  const auto& alarm = alarms[0];
  EXPECT_EQ(alarm.topic, "homeassistant/binary_sensor/boat_1_alarm/config");
  EXPECT_TRUE(alarm.retained);
  for (const char* field : {"\"unique_id\":\"baromon_boat_1_alarm\"",
                            "\"state_topic\":\"baromon/boat.1/alarm\"", "\"payload_on\":\"ON\"",
                            "\"payload_off\":\"OFF\"", "\"availability_topic\":\"baromon/boat.1/status\"",
                            "\"payload_available\":\"online\"", "\"payload_not_available\":\"offline\""}) {
    EXPECT_NE(alarm.payload.find(field), std::string::npos) << alarm.payload << " lacks " << field;
  }
  // A binary sensor with a unit or a state class is refused by the hub as a whole.
  EXPECT_EQ(alarm.payload.find("unit_of_measurement"), std::string::npos);
  EXPECT_EQ(alarm.payload.find("state_class"), std::string::npos);
  ASSERT_FALSE(deviceOf(all[0].payload).empty());
  EXPECT_EQ(deviceOf(alarm.payload), deviceOf(all[0].payload));
}

TelemetryReading at(std::int64_t second, std::int32_t pressure) {
  TelemetryReading r;
  r.utcSeconds = second;
  r.pressure = pressure;
  return r;
}

std::vector<std::string> keys(const std::vector<std::pair<std::string, std::string>>& due) {
  std::vector<std::string> out;
  for (const auto& d : due) {
    out.push_back(d.first);
  }
  return out;
}

TEST(ReadingGate, OnceASecondOnlyWhenChangedOrAMinutePassed) {
  ReadingGate gate;
  EXPECT_EQ(gate.due(at(1000, 100000)).size(), 6u); // everything the first time; no temperature, no voltage
  EXPECT_TRUE(gate.due(at(1000, 100001)).empty());  // changed, but within the same second
  EXPECT_EQ(keys(gate.due(at(1001, 100001))), std::vector<std::string>{"pressure"});
  EXPECT_TRUE(gate.due(at(1030, 100001)).empty());  // unchanged
  EXPECT_EQ(gate.due(at(1060, 100001)).size(), 5u); // a minute for the others
  EXPECT_EQ(keys(gate.due(at(1061, 100001))), std::vector<std::string>{"pressure"});
}

TEST(ReadingGate, AChangeInTheSameSecondIsSentInTheNext) {
  ReadingGate gate;
  gate.due(at(1000, 100000));
  EXPECT_TRUE(gate.due(at(1000, 100050)).empty());
  const auto due = gate.due(at(1001, 100050));
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].second, "1000.50");
}

TEST(ReadingGate, AClockSetBackDoesNotSilenceTheValues) {
  ReadingGate gate;
  gate.due(at(5000, 100000));
  EXPECT_EQ(keys(gate.due(at(4000, 100020)))[0], "pressure");
}

TEST(ReadingGate, TemperatureVoltageAndAlarmTexts) {
  ReadingGate gate;
  TelemetryReading r = at(1, 100000);
  r.hasTemperature = true;
  r.temperature = -25;
  r.hasVoltage = true;
  r.voltage = 124;
  r.alarm = true;
  const auto due = gate.due(r);
  std::map<std::string, std::string> byKey(due.begin(), due.end());
  EXPECT_EQ(byKey["temperature"], "-2.5");
  EXPECT_EQ(byKey["voltage"], "12.4");
  EXPECT_EQ(byKey["alarm"], "ON");
}

TEST(RecordQueue, ADayAtMostTheOldestGoesFirst) {
  RecordQueue queue;
  for (int i = 0; i < 288; ++i) {
    EXPECT_TRUE(queue.push(std::to_string(i)));
  }
  EXPECT_FALSE(queue.push("288"));
  EXPECT_EQ(queue.size(), 288u);
  EXPECT_EQ(queue.front(), "1");
  queue.pop();
  EXPECT_EQ(queue.front(), "2");
}

} // namespace
