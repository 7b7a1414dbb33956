#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zr::sim {

// Ways for the reference update server to misbehave, for the client's tests.
struct UpdateServerFaults {
    bool foreignId = false;                     // query answers repeat another ID
    bool badQueryCrc = false;                   // query answers carry a wrong CRC-8
    bool silent = false;                        // connections are taken and never answered
    bool badImageCrc = false;                   // the download's CRC-32 does not match its image
    bool closeEarly = false;                    // the connection closes halfway through a download
    std::optional<std::string> answerName;      // query answers name this image instead
    std::optional<std::uint32_t> answerLength;  // query answers announce this length instead
};

// A reference peer for the update client: serves the ".eraw" images of a folder by the
// query and download messages, on the loopback address only. A query for a family base
// name ("DOZE-1.0;") or a device's version text ("DOZE-01.28;") is answered with the
// newest image of that type code; the ID is repeated and otherwise ignored. The image
// time is the file's modification time.
class UpdateServer {
  public:
    // Listens on 127.0.0.1:`port` (0: a free port, see port()). Throws when it cannot.
    UpdateServer(std::filesystem::path store, int port = 0);
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    int port() const { return port_; }
    void setFaults(const UpdateServerFaults& faults);
    int queries() const { return queries_; }
    int downloads() const { return downloads_; }

    // From now on every request is taken and then held unanswered until releaseHeld():
    // a test sees how many clients are at the server at once, whatever the machine's speed.
    void holdRequests();
    void releaseHeld();
    // Waits until `count` requests are held; false when the time is up first.
    bool waitHeld(int count, std::chrono::milliseconds timeout);

  private:
    void acceptLoop();
    void serve(int client);
    bool answer(int client, const std::vector<std::uint8_t>& request);
    UpdateServerFaults faults() const;
    // Holds one request while holding is on; false when the server stops meanwhile.
    bool waitWhileHeld();

    std::filesystem::path store_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    mutable std::mutex mutex_;
    UpdateServerFaults faults_;
    std::vector<int> clients_;
    std::vector<std::thread> workers_;
    std::atomic<int> queries_{0};
    std::atomic<int> downloads_{0};
    std::condition_variable heldChanged_;
    bool holding_ = false;
    bool stopping_ = false;
    int held_ = 0;
    std::thread acceptor_;
};

// zrsim update-server --store DIR [--port N]: serves until stopped; prints the port.
int runUpdateServer(const std::vector<std::string>& args);

}  // namespace zr::sim
