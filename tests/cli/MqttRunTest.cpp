// The built logger against a real mosquitto broker on a loopback port, read back with
// mosquitto_sub: what is published, the broker's retained messages, TLS, a refused login
// and records held while the broker is away.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <map>
#include <sstream>
#include <vector>

#include "MqttBroker.h"
#include "ProgramRun.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

namespace {

using baromon::clitest::BaromonChild;
using baromon::clitest::Broker;
using baromon::clitest::haveBroker;
using baromon::clitest::loopbackListener;
using baromon::clitest::Program;
using baromon::clitest::runCommand;
using baromon::fakes::TempDir;
using baromon::fakes::waitFor;
using namespace std::chrono_literals;

// The barograph on a network port the logger connects to: one sentence every 100 ms.
class Barograph {
public:
  Barograph() { listener_ = loopbackListener(port_); }
  ~Barograph() {
    running_ = false;
    if (thread_.joinable()) {
      thread_.join();
    }
    ::close(listener_);
  }
  std::string portArgument() const { return "2=tcp://127.0.0.1:" + std::to_string(port_); }
  // Waits for the logger's connection and sends from a thread until the end.
  bool serve() {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 20000) != 1) {
      return false;
    }
    const int device = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (device < 0) {
      return false;
    }
    thread_ = std::thread([this, device] {
      const std::string pxdr = "$PXDR,0998.60,52684,+01.2,+03.5,-0300,0995.40\r\n";
      while (running_ && ::send(device, pxdr.data(), pxdr.size(), MSG_NOSIGNAL) > 0) {
        std::this_thread::sleep_for(100ms);
      }
      ::close(device);
    });
    return true;
  }

private:
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> running_{true};
  std::thread thread_;
};

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

bool has(const TempDir& dir, const std::string& file, const std::string& part) {
  return dir.read(file).find(part) != std::string::npos;
}

std::vector<std::string> subscriber(const Broker& broker, const std::string& topic,
                                    const std::vector<std::string>& extra = {}) {
  std::vector<std::string> argv{
      "mosquitto_sub", "-h", "127.0.0.1", "-p", std::to_string(broker.port()), "-v", "-t", topic};
  argv.insert(argv.end(), extra.begin(), extra.end());
  return argv;
}

// Checks each retained discovery configuration as JSON with the fields the hub needs.
const char* const kDiscoveryCheck = R"(
import json, sys
seen = 0
devices = set()
for line in sys.stdin:
    topic, _, payload = line.rstrip("\n").partition(" ")
    if not topic.startswith("homeassistant/"):
        continue
    c = json.loads(payload)
    for field in ("name", "unique_id", "state_topic", "device", "availability_topic",
                  "payload_available", "payload_not_available"):
        assert field in c, (topic, field)
    assert c["availability_topic"] == "baromon/quay/status", topic
    assert c["state_topic"].startswith("baromon/quay/"), topic
    assert set(c["device"]) >= {"identifiers", "name", "manufacturer", "model"}, topic
    devices.add(json.dumps(c["device"], sort_keys=True))
    kind, key = topic.split("/")[1:3]
    assert topic == "homeassistant/%s/%s/config" % (kind, key), topic
    if kind == "binary_sensor":
        assert key == "quay_alarm", topic
        assert c["state_topic"] == "baromon/quay/alarm", topic
        assert c["payload_on"] == "ON" and c["payload_off"] == "OFF", topic
        assert "unit_of_measurement" not in c and "state_class" not in c, topic
    else:
        assert kind == "sensor", topic
        assert c["state_class"] == "measurement", topic
        assert "unit_of_measurement" in c, topic
    if key == "quay_pressure":
        assert c["device_class"] == "atmospheric_pressure" and c["unit_of_measurement"] == "hPa"
    if key == "quay_temperature":
        assert c["device_class"] == "temperature"
    if key == "quay_voltage":
        assert c["device_class"] == "voltage" and c["unit_of_measurement"] == "V"
    seen += 1
assert len(devices) == 1, devices
print("configs", seen)
)";

TEST(MqttRun, TopicsPayloadsRetainedDiscoveryAndOfflineAtTheStop) {
  if (!haveBroker()) {
    GTEST_SKIP() << "mosquitto or mosquitto-clients not installed";
  }
  TempDir dir;
  Broker broker(dir, "allow_anonymous true\n");
  ASSERT_TRUE(broker.ready()) << dir.read("broker.log");
  Program sub(dir.path(), subscriber(broker, "baromon/#"), dir.file("sub.txt"));
  ASSERT_TRUE(waitFor([&] { return has(dir, "broker.log", "New client connected"); }));
  Barograph barograph;
  BaromonChild monitor(
      dir.path(),
      {"--headless", "--port", barograph.portArgument(), "--mqtt", broker.url(), "--station", "quay"},
      dir.file("stderr.txt"));
  ASSERT_TRUE(barograph.serve());
  const std::vector<std::string> expected{
      "baromon/quay/status online\n",  "baromon/quay/pressure 998.60\n", "baromon/quay/tendency1h 1.2\n",
      "baromon/quay/tendency3h 3.5\n", "baromon/quay/tendency6h 0.0\n",  "baromon/quay/alarm OFF\n",
      "baromon/quay/variation 0.0\n",
  };
  for (const auto& line : expected) {
    EXPECT_TRUE(waitFor([&] { return has(dir, "sub.txt", line); })) << line << dir.read("sub.txt");
  }
  // Five sentences a second of one pressure: the value goes once, not again within the minute.
  std::this_thread::sleep_for(2500ms);
  EXPECT_EQ(count(dir.read("sub.txt"), "baromon/quay/pressure "), 1u) << dir.read("sub.txt");

  EXPECT_EQ(monitor.stop(SIGTERM), 0) << dir.read("stderr.txt");
  EXPECT_TRUE(waitFor([&] { return has(dir, "sub.txt", "baromon/quay/status offline\n"); }));

  // What a hub that connects later finds: the configurations, the alarm and the status.
  const auto retained = runCommand("mosquitto_sub -h 127.0.0.1 -p " + std::to_string(broker.port()) +
                                   " -v --retained-only -W 5 -C 10 -t 'homeassistant/sensor/+/config'"
                                   " -t 'homeassistant/binary_sensor/+/config' -t baromon/quay/alarm"
                                   " -t baromon/quay/status");
  EXPECT_NE(retained.out.find("baromon/quay/alarm OFF"), std::string::npos) << retained.out;
  EXPECT_NE(retained.out.find("baromon/quay/status offline"), std::string::npos) << retained.out;
  dir.write("retained.txt", retained.out);
  dir.write("check.py", kDiscoveryCheck);
  const auto checked =
      runCommand("python3 " + dir.file("check.py") + " < " + dir.file("retained.txt") + " 2>&1");
  EXPECT_EQ(checked.out, "configs 8\n") << retained.out;
}

TEST(MqttRun, AKilledLoggerLeavesItsLastWillOffline) {
  if (!haveBroker()) {
    GTEST_SKIP() << "mosquitto or mosquitto-clients not installed";
  }
  TempDir dir;
  Broker broker(dir, "allow_anonymous true\n");
  ASSERT_TRUE(broker.ready()) << dir.read("broker.log");
  Program sub(dir.path(), subscriber(broker, "baromon/quay/status"), dir.file("sub.txt"));
  BaromonChild monitor(dir.path(), {"--headless", "--mqtt", broker.url(), "--station", "quay"},
                       dir.file("stderr.txt"));
  ASSERT_TRUE(waitFor([&] { return has(dir, "sub.txt", "status online\n"); })) << dir.read("stderr.txt");
  EXPECT_EQ(monitor.stop(SIGKILL), 1000 + SIGKILL);
  EXPECT_TRUE(waitFor([&] { return has(dir, "sub.txt", "baromon/quay/status offline\n"); }))
      << dir.read("sub.txt");
}

TEST(MqttRun, TlsWithTheGivenCaAndRefusedWithoutIt) {
  if (!haveBroker() || std::system("command -v openssl >/dev/null") != 0) {
    GTEST_SKIP() << "mosquitto, mosquitto-clients or openssl not installed";
  }
  TempDir dir;
  dir.write("ext.cnf", "subjectAltName=IP:127.0.0.1\n");
  const std::string make =
      "cd " + dir.path() +
      " && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 2 -subj /CN=test-ca"
      " && openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1"
      " && openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out server.crt -days 2"
      " -extfile ext.cnf";
  ASSERT_EQ(runCommand(make + " >/dev/null 2>&1").status, 0);
  Broker broker(dir, "allow_anonymous true\ncafile ca.crt\ncertfile server.crt\nkeyfile server.key\n");
  ASSERT_TRUE(broker.ready()) << dir.read("broker.log");
  Program sub(dir.path(), subscriber(broker, "baromon/#", {"--cafile", dir.file("ca.crt")}),
              dir.file("sub.txt"));

  {
    // The system's store does not know the test's CA: no connection, said on standard error.
    BaromonChild stranger(dir.path(), {"--headless", "--mqtt", broker.url("mqtts"), "--station", "stranger"},
                          dir.file("stranger.txt"));
    EXPECT_TRUE(waitFor([&] { return has(dir, "stranger.txt", "not reachable"); }))
        << dir.read("stranger.txt");
  }
  TempDir second; // a directory of its own: the first logger's lock may still be let go
  BaromonChild monitor(
      second.path(),
      {"--headless", "--mqtt", broker.url("mqtts"), "--mqtt-ca", dir.file("ca.crt"), "--station", "quay"},
      dir.file("stderr.txt"));
  EXPECT_TRUE(waitFor([&] { return has(dir, "sub.txt", "baromon/quay/status online\n"); }))
      << dir.read("stderr.txt") << dir.read("broker.log");
  EXPECT_FALSE(has(dir, "sub.txt", "baromon/stranger/"));
  EXPECT_EQ(monitor.stop(SIGTERM), 0);
}

TEST(MqttRun, AWrongPasswordIsRefusedWithAClearMessageTheFilesPasswordLogsIn) {
  if (!haveBroker()) {
    GTEST_SKIP() << "mosquitto or mosquitto-clients not installed";
  }
  TempDir dir;
  ASSERT_EQ(runCommand("mosquitto_passwd -b -c " + dir.file("passwords") + " logger 's3cret:x' 2>&1").status,
            0);
  Broker broker(dir, "allow_anonymous false\npassword_file passwords\n");
  ASSERT_TRUE(broker.ready()) << dir.read("broker.log");
  Program sub(dir.path(), subscriber(broker, "baromon/#", {"-u", "logger", "-P", "s3cret:x"}),
              dir.file("sub.txt"));
  {
    BaromonChild wrong(dir.path(),
                       {"--headless", "--mqtt",
                        "mqtt://logger:nope@127.0.0.1:" + std::to_string(broker.port()), "--station",
                        "wrong"},
                       dir.file("wrong.txt"));
    EXPECT_TRUE(waitFor([&] { return has(dir, "wrong.txt", "refused the login of user 'logger'"); }))
        << dir.read("wrong.txt");
    EXPECT_TRUE(has(dir, "wrong.txt", "wrong user name or password"));
    EXPECT_EQ(wrong.stop(SIGTERM), 0);
  }
  EXPECT_FALSE(has(dir, "sub.txt", "baromon/wrong/"));
  // One message, not one per attempt.
  EXPECT_EQ(count(dir.read("wrong.txt"), "refused the login"), 1u) << dir.read("wrong.txt");

  TempDir second;
  second.write("pw", "s3cret:x\n");
  BaromonChild monitor(second.path(),
                       {"--headless", "--mqtt", "mqtt://logger@127.0.0.1:" + std::to_string(broker.port()),
                        "--mqtt-password-file", second.file("pw"), "--station", "quay"},
                       dir.file("stderr.txt"), {"BAROMON_MQTT_PASSWORD=not-this-one"});
  EXPECT_TRUE(waitFor([&] { return has(dir, "sub.txt", "baromon/quay/status online\n"); }))
      << dir.read("stderr.txt");
  EXPECT_EQ(monitor.stop(SIGTERM), 0);
}

// "000003 09.12.2026 05:35 ..." -> "2026-12-09T05:35:00Z"; every record of the log in order.
std::vector<std::string> logTimes(const std::string& log) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at + 80 <= log.size(); at += 80) {
    const std::string r = log.substr(at, 80);
    out.push_back(r.substr(13, 4) + "-" + r.substr(10, 2) + "-" + r.substr(7, 2) + "T" + r.substr(18, 5) +
                  ":00Z");
  }
  return out;
}

// The records a subscriber received, in order of arrival. A record may come twice (QoS 1
// is at least once: an acknowledgement lost with the broker): then as the very same message,
// which a consumer knows by its time; it is kept once here.
struct Received {
  std::vector<std::string> times;
  bool sameWhenTwice = true;
};

Received publishedRecords(const std::string& text) {
  Received out;
  std::map<std::string, std::string> byTime;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find("\"time\":\"");
    if (at == std::string::npos) {
      continue;
    }
    const std::string time = line.substr(at + 8, 20);
    const auto [it, fresh] = byTime.emplace(time, line);
    if (fresh) {
      out.times.push_back(time);
    } else if (it->second != line) {
      out.sameWhenTwice = false;
    }
  }
  return out;
}

// The broker stopped for fifteen minutes of the logger's (fast) clock: the records made
// meanwhile reach a subscriber afterwards, each once and in order, and monitor.err has one
// event for the loss and one for the return.
TEST(MqttRun, RecordsMadeWhileTheBrokerIsAwayArriveAfterwardsInOrder) {
  if (!haveBroker()) {
    GTEST_SKIP() << "mosquitto or mosquitto-clients not installed";
  }
  TempDir dir;
  Broker broker(dir, "allow_anonymous true\npersistence true\npersistence_location ./\n");
  ASSERT_TRUE(broker.ready()) << dir.read("broker.log");
  // A subscriber with a session the broker keeps, so nothing is missed while it reconnects.
  const auto recordSubscriber = subscriber(broker, "baromon/quay/record", {"-c", "-i", "records", "-q", "1"});
  auto sub = std::make_unique<Program>(dir.path(), recordSubscriber, dir.file("sub.txt"));
  ASSERT_TRUE(waitFor([&] { return has(dir, "broker.log", "as records"); })) << dir.read("broker.log");

  // A hundred times as fast, ten seconds before a boundary: a record every 3 s.
  const std::time_t now = std::time(nullptr);
  const std::time_t start = (now / 300 + 1) * 300 - 10;
  Barograph barograph;
  BaromonChild monitor(
      dir.path(),
      {"--headless", "--port", barograph.portArgument(), "--mqtt", broker.url(), "--station", "quay"},
      dir.file("stderr.txt"), baromon::clitest::testClockEnvironment(std::to_string(start) + " 100"));
  ASSERT_TRUE(barograph.serve());
  ASSERT_TRUE(waitFor([&] { return publishedRecords(dir.read("sub.txt")).times.size() >= 1; }, 30s))
      << dir.read("stderr.txt");

  broker.stop();
  sub.reset();
  const std::size_t before = dir.read("monitor.txt").size() / 80;
  ASSERT_TRUE(waitFor([&] { return dir.read("monitor.txt").size() / 80 >= before + 3; }, 30s));
  broker.start();
  ASSERT_TRUE(broker.ready());
  sub = std::make_unique<Program>(dir.path(), recordSubscriber, dir.file("sub.txt"));

  const std::size_t made = before + 3;
  ASSERT_TRUE(waitFor([&] { return publishedRecords(dir.read("sub.txt")).times.size() >= made; }, 40s))
      << dir.read("sub.txt") << dir.read("stderr.txt");
  const auto logged = logTimes(dir.read("monitor.txt"));
  const Received published = publishedRecords(dir.read("sub.txt"));
  ASSERT_GE(logged.size(), made);
  EXPECT_EQ(
      std::vector<std::string>(published.times.begin(), published.times.begin() + static_cast<long>(made)),
      std::vector<std::string>(logged.begin(), logged.begin() + static_cast<long>(made)));
  for (std::size_t i = 1; i < published.times.size(); ++i) {
    EXPECT_LT(published.times[i - 1], published.times[i]) << "out of order";
  }
  EXPECT_TRUE(published.sameWhenTwice) << dir.read("sub.txt");
  EXPECT_EQ(monitor.stop(SIGTERM), 0);
  const std::string events = dir.read("monitor.err");
  EXPECT_EQ(count(events, "event # 75 "), 1u) << events;
  EXPECT_EQ(count(events, "event # 76 "), 1u) << events;
}

// Records still waiting when the logger is stopped go to the broker before the "offline":
// the broker freezes (connection open, nothing acknowledged) while records pile up, the logger
// is told to stop, the broker thaws; every record of the log arrives, in order, before offline.
TEST(MqttRun, RecordsWaitingAtTheStopAreSentInOrderBeforeOffline) {
  if (!haveBroker()) {
    GTEST_SKIP() << "mosquitto or mosquitto-clients not installed";
  }
  TempDir dir;
  Broker broker(dir, "allow_anonymous true\n");
  ASSERT_TRUE(broker.ready()) << dir.read("broker.log");
  Program sub(dir.path(), subscriber(broker, "baromon/quay/#", {"-q", "1"}), dir.file("sub.txt"));
  ASSERT_TRUE(waitFor([&] { return has(dir, "broker.log", "New client connected"); }));
  const std::time_t now = std::time(nullptr);
  const std::time_t start = (now / 300 + 1) * 300 - 10;
  Barograph barograph;
  BaromonChild monitor(
      dir.path(),
      {"--headless", "--port", barograph.portArgument(), "--mqtt", broker.url(), "--station", "quay"},
      dir.file("stderr.txt"), baromon::clitest::testClockEnvironment(std::to_string(start) + " 100"));
  ASSERT_TRUE(barograph.serve());
  ASSERT_TRUE(waitFor([&] { return publishedRecords(dir.read("sub.txt")).times.size() >= 1; }, 30s))
      << dir.read("stderr.txt");

  broker.signal(SIGSTOP);
  const std::size_t before = dir.read("monitor.txt").size() / 80;
  const bool piledUp = waitFor([&] { return dir.read("monitor.txt").size() / 80 >= before + 3; }, 30s);
  monitor.signal(SIGTERM);
  std::this_thread::sleep_for(300ms); // the stop has begun while nothing is acknowledged
  broker.signal(SIGCONT);
  ASSERT_TRUE(piledUp);
  EXPECT_EQ(monitor.waitExit(20), 0) << dir.read("stderr.txt");

  const auto logged = logTimes(dir.read("monitor.txt"));
  ASSERT_TRUE(waitFor([&] { return has(dir, "sub.txt", "baromon/quay/status offline\n"); }))
      << dir.read("sub.txt");
  const std::string received = dir.read("sub.txt");
  EXPECT_EQ(publishedRecords(received).times, logged) << received << dir.read("stderr.txt");
  EXPECT_LT(received.rfind("baromon/quay/record "), received.rfind("baromon/quay/status offline"))
      << received;
}

// A broker that never answers again cannot hold the stop: it ends within a few seconds,
// saying that the waiting records stay in the log only.
TEST(MqttRun, AFrozenBrokerDelaysTheStopByAFewSecondsAtMost) {
  if (!haveBroker()) {
    GTEST_SKIP() << "mosquitto or mosquitto-clients not installed";
  }
  TempDir dir;
  Broker broker(dir, "allow_anonymous true\n");
  ASSERT_TRUE(broker.ready()) << dir.read("broker.log");
  Program sub(dir.path(), subscriber(broker, "baromon/quay/record"), dir.file("sub.txt"));
  const std::time_t now = std::time(nullptr);
  const std::time_t start = (now / 300 + 1) * 300 - 10;
  Barograph barograph;
  BaromonChild monitor(
      dir.path(),
      {"--headless", "--port", barograph.portArgument(), "--mqtt", broker.url(), "--station", "quay"},
      dir.file("stderr.txt"), baromon::clitest::testClockEnvironment(std::to_string(start) + " 100"));
  ASSERT_TRUE(barograph.serve());
  ASSERT_TRUE(waitFor([&] { return publishedRecords(dir.read("sub.txt")).times.size() >= 1; }, 30s))
      << dir.read("stderr.txt");
  broker.signal(SIGSTOP);
  const std::size_t before = dir.read("monitor.txt").size() / 80;
  const bool piledUp = waitFor([&] { return dir.read("monitor.txt").size() / 80 >= before + 1; }, 30s);
  const auto stopAsked = std::chrono::steady_clock::now();
  monitor.signal(SIGTERM);
  const int code = monitor.waitExit(20);
  const auto took = std::chrono::steady_clock::now() - stopAsked;
  broker.signal(SIGCONT);
  ASSERT_TRUE(piledUp);
  EXPECT_EQ(code, 0) << dir.read("stderr.txt");
  EXPECT_LT(took, 6s);
  EXPECT_TRUE(has(dir, "stderr.txt", "not confirmed by the MQTT broker")) << dir.read("stderr.txt");
}

} // namespace
