/*
 * Records what a session reports so that a test can check it afterwards. Every callback goes
 * through lock(), so the session may run on another thread. Repeated events are appended in order,
 * while single values keep only the latest report. The fields are public: a test that reads them
 * while the session is still running must hold `mutex` itself.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/session/SessionEvents.h"

namespace zr::test {

// Keeps what a device session reported, for tests to look at.
class RecordingEvents final : public session::SessionEvents {
public:
    struct Line {
        std::string text;
        int colour;
    };

    void write(const std::string& text, int colour) override { lock([&] { lines.push_back({text, colour}); }); }
    void portsListed(const std::vector<std::string>& names, int selected) override {
        // Names and selection change under one lock, so the index belongs to the list beside it.
        lock([&] {
            ports = names;
            selectedPort = selected;
        });
    }
    void serialShown(const std::string& text) override { lock([&] { serial = text; }); }
    void versionShown(const std::string& text) override { lock([&] { version = text; }); }
    void deviceConnected(const session::ConnectedDevice& d) override { lock([&] { connected.push_back(d); }); }
    void deviceLost() override { lock([&] { ++lost; }); }
    void offlineFamily(std::uint8_t type) override { lock([&] { offline.push_back(type); }); }
    void newCardsChanged(const std::vector<cards::TInputRow>& rows, std::optional<std::size_t> sel) override {
        lock([&] {
            newCards = rows;
            selectedNewCard = sel;
        });
    }
    void fuelStatus(const session::FuelStatus& s) override { lock([&] { fuel.push_back(s); }); }
    void progressStart(int max) override { lock([&] { progressMax = max; }); }
    void progressStep(int pos) override { lock([&] { progressLast = pos; }); }
    void searchLine(int speed, int format) override { lock([&] { searchLines.push_back({speed, format}); }); }
    void searchFinished(bool found) override { lock([&] { searchResults.push_back(found); }); }

    // Takes the mutex itself, so it must not be called by a thread already holding it: std::mutex
    // is not recursive.
    int count(const std::string& text) const {
        std::lock_guard g(mutex);
        int n = 0;
        for (const auto& l : lines) n += l.text == text;
        return n;
    }

    mutable std::mutex mutex;
    std::vector<Line> lines;
    std::vector<std::string> ports;
    // Keeps -2 until the first portsListed().
    int selectedPort = -2;
    std::string serial;
    std::string version;
    std::vector<session::ConnectedDevice> connected;
    int lost = 0;
    std::vector<std::uint8_t> offline;
    std::vector<cards::TInputRow> newCards;
    // Empty before any report and also after a report without a selection.
    std::optional<std::size_t> selectedNewCard;
    std::vector<session::FuelStatus> fuel;
    int progressMax = -1;
    int progressLast = -1;
    std::vector<std::pair<int, int>> searchLines;
    std::vector<bool> searchResults;

private:
    // Runs the change with the mutex held. The function passed in must not call another callback
    // or count(), which would lock the same mutex again.
    template <typename F>
    void lock(F&& f) {
        std::lock_guard g(mutex);
        f();
    }
};

}  // namespace zr::test
