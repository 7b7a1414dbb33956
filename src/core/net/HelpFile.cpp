/*
 * Downloads the help file over HTTP into a temporary file in the same folder and renames that over
 * the old one once all of it is stored. Each piece of the body travels from httpGet through
 * HelpAnswer::take, which lets only a 200 answer pass, to TempFile::write. After the exchange the
 * temporary file is closed first; only then do the HTTP result, the state of HelpAnswer and the
 * result of the close decide the outcome. Outcomes that do not reach the rename remove the
 * temporary file and leave the help file untouched.
 */
#include "core/net/HelpFile.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "core/app/Language.h"
#include "core/net/ServerAddress.h"
#include "core/platform/AtomicFile.h"

namespace zr::net {

using app::tr2;
namespace fs = std::filesystem;

namespace {

constexpr int kStatusOk = 200;
constexpr int kStatusNotFound = 404;

// Takes an errno value, which is what TempFile keeps in error_.
std::string systemText(int error) {
    return std::generic_category().message(error);
}

std::string updateErrorText(const std::string& reason) {
    return tr2("Ошибка обновления - ", "Update error - ") + reason;
}

// The temporary file, written as the pieces arrive.
class TempFile {
  public:
    // A failed removal is ignored because opening with trunc empties a leftover anyway, and a file
    // that cannot be opened shows up there. Streams report no error code of their own, so errno is
    // cleared first to keep an older value from being taken for the reason; EIO stands in when
    // none was set.
    explicit TempFile(const fs::path& path) : path_(path) {
        std::error_code ignored;
        fs::remove(path_, ignored);  // an earlier attempt's leftover
        errno = 0;
        out_.open(path_, std::ios::binary | std::ios::trunc);
        if (!out_) error_ = errno != 0 ? errno : EIO;
    }
    bool isOpen() const { return out_.is_open(); }
    int error() const { return error_; }
    bool write(std::string_view piece) {
        errno = 0;
        // When diskSpaceFor grants less than the piece, only that part is written and the call
        // fails with ENOSPC. With 4096 bytes to store and 1000 granted, 1000 go out and the result
        // is false.
        const std::size_t room = platform::diskSpaceFor(piece.size());
        out_.write(piece.data(), static_cast<std::streamsize>(room));
        if (!out_) error_ = errno != 0 ? errno : EIO;
        if (out_ && room < piece.size()) {
            error_ = ENOSPC;
            return false;
        }
        return static_cast<bool>(out_);
    }
    // Closing writes out what the stream still buffers, so a full disk may show up only here. An
    // error kept from an earlier write is not overwritten and makes the result false as well.
    bool close() {
        errno = 0;
        out_.close();
        if (!out_ && error_ == 0) error_ = errno != 0 ? errno : EIO;
        return error_ == 0;
    }
    void remove() {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }

  private:
    fs::path path_;
    std::ofstream out_;
    int error_ = 0;
};

// The download is in: the temporary file takes the help file's place in one step, so
// that a failure at any moment leaves the old file or the new one.
HelpUpdate replaceHelpFile(const fs::path& temp, const fs::path& help, app::Log& log) {
    std::error_code ec;
    // Both names lie in the same folder, so the rename does not have to cross file systems, and it
    // replaces an existing help file.
    fs::rename(temp, help, ec);
    if (!ec) {
        log.success(tr2("Успешное обновление", "Update completed successfully"));
        return HelpUpdate::Replaced;
    }
    std::error_code existsError;
    // A rename that failed while the old file is still there is taken as a file in use, and the
    // user is asked to close it. If the check itself fails, exists returns false and the general
    // error is reported.
    if (fs::exists(help, existsError)) {
        log.error(tr2("Удаление старого файла - ", "Deleting old file - ") + ec.message());
        log.success(tr2("Закройте файл справки", "Close the help file"));
        return HelpUpdate::OldFileHeld;
    }
    log.error(updateErrorText(ec.message()));
    return HelpUpdate::RenameFailed;
}

}  // namespace

bool HelpAnswer::take(int status, std::string_view piece) {
    // Ends the reading at the first piece of any other status, so the text of an error page never
    // gets into the temporary file.
    if (status != kStatusOk) return false;
    if (!store_(piece)) {
        // Remembered because returning false also ends the exchange: updateHelpFile needs the flag
        // to tell a local storage error from a network failure.
        storeFailed_ = true;
        return false;
    }
    stored_ += piece.size();
    return true;
}

bool HelpAnswer::fileComplete(const platform::HttpResult& result) const {
    return result.completed && result.status == kStatusOk && !storeFailed_ && stored_ > 0;
}

fs::path helpFilePath(const fs::path& folder) {
    return folder / kHelpFileName;
}

HelpUpdate updateHelpFile(const fs::path& folder, const std::string& host, app::Log& log,
                          const HelpUpdateOptions& options) {
    // True for an empty setting as well as for one of spaces and tabs only. This check and the
    // address check come before the temporary file is made, so a wrong setting touches nothing on
    // disk.
    if (host.find_first_not_of(" \t") == std::string::npos) {
        log.error(tr2("Сервер справки не настроен", "The help server is not configured"));
        return HelpUpdate::NotConfigured;
    }
    const auto server = parseServerAddress(host);
    if (!server) {
        log.error(badAddressText(host));
        return HelpUpdate::BadAddress;
    }
    const fs::path tempPath = folder / kHelpTempName;
    TempFile temp(tempPath);
    if (!temp.isOpen()) {
        log.error(updateErrorText(systemText(temp.error())));
        return HelpUpdate::NoTempFile;
    }

    // The callback holds a reference to temp, which is declared earlier and so outlives it.
    HelpAnswer answer([&temp](std::string_view piece) { return temp.write(piece); });
    platform::HttpRequest request;
    request.url = server->url(kHelpServerPath);
    request.userAgent = kHelpUserAgent;
    request.connectTimeout = options.timeouts.connect;
    request.idleTimeout = options.timeouts.idle;
    request.cancel = options.cancel;
    const platform::HttpResult result = platform::httpGet(
        request,
        [&answer](int status, std::string_view piece) { return answer.take(status, piece); });
    // Has to come before the outcome is chosen: the last buffered bytes may fail here, and Windows
    // may refuse to rename or remove a file that is still open.
    const bool closed = temp.close();

    HelpUpdate outcome = HelpUpdate::Failed;
    // Tested first, since a cancelled exchange may look like a failed one; it is the one outcome
    // here that logs nothing.
    if (result.cancelled) {
        outcome = HelpUpdate::Cancelled;
    } else if (!result.completed && !answer.storeFailed()) {
        // Only for failures of the exchange itself. One stopped by a failed store passes this
        // branch and, its status being 200, reaches the branch that reports the file error.
        log.error(httpFailureText(result.failedStage, result.errorCode));
    } else if (result.status == kStatusNotFound) {
        log.error(tr2("Нет файла - ", "File not found - ") + std::to_string(result.status));
        outcome = HelpUpdate::NotFound;
    } else if (result.status != kStatusOk) {
        log.error(tr2("Ошибка сервера - ", "Server error - ") + std::to_string(result.status));
        outcome = HelpUpdate::Refused;
    } else if (answer.storeFailed() || !closed) {
        log.error(updateErrorText(systemText(temp.error())));
    } else if (answer.storedBytes() == 0) {
        // No manual is empty: an empty help file would replace a good one for nothing.
        log.error(tr2("Пустой ответ сервера", "Empty server response"));
        outcome = HelpUpdate::Empty;
    } else if (answer.fileComplete(result)) {
        // Returns past the removal below, because after a successful rename the temporary name no
        // longer exists.
        return replaceHelpFile(tempPath, helpFilePath(folder), log);
    }
    temp.remove();
    return outcome;
}

}  // namespace zr::net
