/*
 * Runs a worker thread that takes tags from the front of a queue, sends their remaining reports
 * and mirrors what still waits in the pending file. The mutex guards queue_, busy_, stopping_ and
 * left_, and changed_ announces their changes; it is released while a report is being sent.
 * giveUp_ is atomic because the worker and the HTTP request read it without the lock. kept_ and
 * keepFailed_ need no lock: the constructor touches kept_ only before the thread starts, and after
 * that both belong to the worker. stop() ends the thread and records what was left.
 */
#include "core/net/ReportQueue.h"

#include <system_error>

#include "core/app/Language.h"
#include "core/net/ProductionReport.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Paths.h"

namespace zr::net {

using app::tr2;

namespace {
// What a tag written in production reports: programming succeeded and was checked. Tags
// carry no firmware of their own, so the version is sent empty.
constexpr std::uint32_t kResultFlags = 1;
constexpr std::uint32_t kCheckFlags = 1;

// The count of reports sent is also the index of the next one: 0 registration, 1 started, 2
// finished.
std::string queryOf(int report, const PendingTag& tag) {
    switch (report) {
        case 0:
            return registrationQuery(tag.serial, tag.executor);
        case 1:
            return startedQuery(tag.serial, tag.executor, "");
        default:
            return finishedQuery(tag.serial, tag.executor, "", kResultFlags, kCheckFlags);
    }
}

std::string serialsOf(const std::vector<PendingTag>& tags) {
    std::string serials;
    for (const PendingTag& t : tags)
        serials += (serials.empty() ? "" : ", ") + std::to_string(t.serial);
    return serials;
}

// `text` with its "%1", "%2", ... replaced in turn.
std::string filled(std::string text, const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "%" + std::to_string(i + 1);
        // Only the first occurrence of a mark is replaced, and a mark the text lacks is passed
        // over.
        if (const auto at = text.find(mark); at != std::string::npos)
            text.replace(at, mark.size(), values[i]);
    }
    return text;
}
}  // namespace

ReportQueue::ReportQueue(std::string host, std::string executor, app::Log& log,
                         NetTimeouts timeouts, std::chrono::milliseconds exitGrace,
                         std::filesystem::path pendingFile)
    : host_(std::move(host)),
      executor_(std::move(executor)),
      log_(log),
      timeouts_(timeouts),
      exitGrace_(exitGrace),
      pendingFile_(std::move(pendingFile)) {
    // Must come before the thread starts: it fills queue_ and kept_ without the lock, and it puts
    // the saved tags ahead of those reportTag adds.
    loadPending();
    thread_ = std::thread([this] { run(); });
}

ReportQueue::~ReportQueue() {
    // The lock ends with the lambda, because stop() takes the same mutex itself.
    const bool stopped = [this] {
        std::lock_guard lock(mutex_);
        return left_.has_value();
    }();
    if (stopped) return;
    const std::string text = leftText(stop());
    if (!text.empty()) log_.error(text);
}

void ReportQueue::loadPending() {
    if (pendingFile_.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(pendingFile_, ec)) return;
    const std::string file = platform::utf8Of(pendingFile_);
    std::string bytes;
    if (!platform::readWholeFile(pendingFile_, bytes)) {
        log_.error(filled(tr2("Не удалось прочитать неотправленные отчеты из файла %1",
                              "Cannot read the reports not sent from file %1"),
                          {file}));
        return;
    }
    PendingReportsRead read = readPendingReports(bytes);
    for (const std::string& line : read.badLines)
        log_.error(filled(tr2("Файл %1, строка %2 - не метка, пропущена",
                              "File %1, line %2 is no tag and is left out"),
                          {file, line}));
    if (read.tags.empty()) return;
    log_.info(filled(tr2("Отправка отчетов, оставшихся с прошлого запуска, меток - %1",
                         "Sending the reports left from the last run, tags: %1"),
                     {std::to_string(read.tags.size())}));
    // Remembering what the file holds spares a rewrite. With tags A and B loaded, the worker takes
    // A, and keep() compares A plus the queued B with kept_ and finds them equal, unless a new tag
    // has come in.
    kept_ = read.tags;
    queue_.assign(read.tags.begin(), read.tags.end());
}

void ReportQueue::reportTag(std::uint32_t serial) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({serial, 0, executor_});
    }
    // All waiters are woken, since the worker, waitUntilIdle and stop share this condition
    // variable and a single wake-up could reach the wrong one.
    changed_.notify_all();
}

void ReportQueue::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    // An empty queue alone is not enough: the tag being sent has already been taken out of it, and
    // busy_ stands for that tag.
    changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

ReportQueue::Left ReportQueue::stop() {
    {
        std::unique_lock lock(mutex_);
        if (left_) return *left_;
        stopping_ = true;
        changed_.notify_all();
        // A silent server would otherwise hold the program's exit for a minute and more
        // per tag: the time-outs are for one report while the program runs.
        if (!changed_.wait_for(lock, exitGrace_, [this] { return queue_.empty() && !busy_; }))
            giveUp_ = true;
    }
    changed_.notify_all();
    thread_.join();
    Left left;
    left.file = pendingFile_;
    {
        std::lock_guard lock(mutex_);
        // After the join nothing is in the worker's hands: a tag it gave up on is back at the
        // front of the queue, with its count of reports sent.
        left.tags.assign(queue_.begin(), queue_.end());
    }
    // Written here once more because tags may have been queued since the worker last called
    // keep(). With none left, this removes the file.
    if (!pendingFile_.empty()) left.kept = savePendingReports(pendingFile_, left.tags, &left.error);
    std::lock_guard lock(mutex_);
    left_ = left;
    return left;
}

// Four outcomes: nothing waits (empty text), no file was set, the file holds the tags, or saving
// failed and the reason is given.
std::string ReportQueue::leftText(const Left& left) {
    if (left.tags.empty()) return {};
    const std::string serials = serialsOf(left.tags);
    if (left.file.empty())
        return tr2("Отчеты не отправлены при выходе, метки: ", "Reports not sent at exit, tags: ") +
               serials;
    const std::string file = platform::utf8Of(left.file);
    if (left.kept)
        return filled(tr2("Меток с неотправленными отчетами - %1: %2. Отчеты сохранены в "
                          "файле %3 и будут отправлены при следующем запуске",
                          "Tags whose reports wait - %1: %2. The reports are kept in %3 and go "
                          "out at the next start"),
                      {std::to_string(left.tags.size()), serials, file});
    return filled(tr2("Отчеты не отправлены при выходе, метки: %1. Сохранить их в файле %2 не "
                      "удалось: %3",
                      "Reports not sent at exit, tags: %1. They could not be kept in %2: %3"),
                  {serials, file, left.error});
}

void ReportQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // stopping_ alone does not end the loop: the worker goes on sending until the queue is
        // empty or giveUp_ is set.
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Stopping with nothing left to send, or given up: what is left stays queued.
        if (queue_.empty() || giveUp_) break;
        PendingTag tag = std::move(queue_.front());
        queue_.pop_front();
        // Set under the same lock as the pop, so that no waiter sees an empty queue and an idle
        // worker while a tag is in hand.
        busy_ = true;
        lock.unlock();
        send(tag);
        lock.lock();
        // Only a tag given up on comes back unfinished. It returns to the front, which keeps the
        // order, and before busy_ is cleared, so that stop() cannot miss it.
        if (tag.reportsSent < kReportsPerTag) queue_.push_front(std::move(tag));
        busy_ = false;
        changed_.notify_all();
    }
}

// Call without holding mutex_, since keep() locks it. A tag loaded with reportsSent 1 starts at
// the second report; its registration is not sent again.
void ReportQueue::send(PendingTag& tag) {
    keep(tag);
    while (tag.reportsSent < kReportsPerTag) {
        if (giveUp_) return;
        const bool confirmed =
            sendReport(host_, queryOf(tag.reportsSent, tag), log_, timeouts_, &giveUp_);
        // Given up midway: this report may not have gone out, so it waits. A report that
        // failed on its own was logged, and is not repeated.
        if (!confirmed && giveUp_) return;
        // Counts reports dealt with, including one that failed and was logged, so a failure does
        // not hold up the reports after it.
        ++tag.reportsSent;
        // Once the tag's three reports are done, as the writer's own record of the tag.
        // This line reads the same in both languages.
        if (tag.reportsSent == kReportsPerTag)
            log_.info("Прошивающий: " + tag.executor + " -> " + std::to_string(tag.serial));
        // Saved after each report, not before: if the program dies in between, the file still
        // lists that report. A finished tag is passed as no value and drops out of the file.
        keep(tag.reportsSent < kReportsPerTag ? std::optional<PendingTag>(tag) : std::nullopt);
    }
}

void ReportQueue::keep(const std::optional<PendingTag>& current) {
    if (pendingFile_.empty()) return;
    std::vector<PendingTag> now;
    if (current) now.push_back(*current);
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock but written after it is released, so that a slow disk does not
        // hold up reportTag. The tag being sent comes first, in the order in which the next start
        // must send.
        now.insert(now.end(), queue_.begin(), queue_.end());
    }
    if (now == kept_) return;
    std::string error;
    if (savePendingReports(pendingFile_, now, &error)) {
        kept_ = std::move(now);
        keepFailed_ = false;
        return;
    }
    // One line per run of failures: a successful save clears the flag, so a later failure is
    // logged again. kept_ stays as it was, so the next differing list is tried anew.
    if (!keepFailed_)
        log_.error(filled(tr2("Не удалось сохранить неотправленные отчеты в файле %1: %2",
                              "Cannot keep the reports not sent in file %1: %2"),
                          {platform::utf8Of(pendingFile_), error}));
    keepFailed_ = true;
}

}  // namespace zr::net
