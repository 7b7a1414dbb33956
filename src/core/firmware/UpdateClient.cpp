/*
 * Talks to the update server and brings the local image store up to date with what it answers. A
 * conversation runs open, query, download, close, and the download request is built from the
 * query's answer. The store refresh and the device check share one step that skips the download
 * when the store holds the image already. The device check falls back on the store alone when the
 * server yields no usable image.
 */
#include "core/firmware/UpdateClient.h"

#include "core/app/Language.h"
#include "core/firmware/ImageFile.h"
#include "core/platform/Cp1251.h"

namespace zr::firmware {

using app::tr2;

UpdateServer updateServerFrom(const app::ServerSettings& s) {
    UpdateServer server;
    server.host = s.updateHost;
    server.fallbackAddress = s.updateAddress;
    // A port of zero or less leaves the default kUpdatePort in place.
    if (s.updatePort > 0) server.port = s.updatePort;
    return server;
}

bool UpdateConnection::open() {
    return server_.configured() &&
           tcp_.connect(server_.host, server_.fallbackAddress, server_.port, server_.timeout);
}

std::optional<QueryAnswer> UpdateConnection::query(const std::string& name, std::uint32_t id) {
    if (!tcp_.send(encodeQueryRequest({id, name}), server_.timeout)) return std::nullopt;
    link::Bytes bytes(kQueryAnswerSize);
    // Anything short of the full 41 bytes counts as no answer.
    if (tcp_.receive(bytes, server_.timeout) != bytes.size()) return std::nullopt;
    auto answer = decodeQueryAnswer(bytes, id);
    // The version test also matters to checkDevice, which dereferences versionAfterDash of this
    // name without testing it again.
    if (!answer || !isSafeImageName(answer->name) || !versionAfterDash(answer->name) ||
        answer->length > kMaxPayload)
        return std::nullopt;
    return answer;
}

std::optional<link::Bytes> UpdateConnection::download(const QueryAnswer& a) {
    // The buffer below is sized from this length, so the limit is tested here too, for an answer
    // that did not come from query().
    if (a.length > kMaxPayload) return std::nullopt;
    if (!tcp_.send(encodeDownloadRequest({a.id, a.name, a.length, a.time}), server_.timeout))
        return std::nullopt;
    link::Bytes bytes(a.length + kDownloadOverhead);
    if (tcp_.receive(bytes, server_.timeout) != bytes.size()) return std::nullopt;
    return decodeDownloadAnswer(bytes, a);
}

namespace {

// The image is in the store now: it was there already, or it was fetched and written.
bool fetchIntoStore(UpdateConnection& c, const UpdateStore& store, const QueryAnswer& a,
                    bool* downloaded = nullptr) {
    if (store.holds(a)) return true;
    const auto image = c.download(a);
    if (!image || !store.write(a.name, a.time, *image)) return false;
    if (downloaded) *downloaded = true;
    return true;
}

// A version text of "VAZA-1.0" gives the type prefix "VAZA-". A text under 5 bytes gives a shorter
// prefix, for which newest() finds nothing, so no offer is made.
void offlineCheck(const UpdateStore& store, const DeviceCheckInput& device,
                  std::optional<std::string>& offer) {
    const auto found = store.newest(device.versionText.substr(0, 5));
    if (found && deviceIsOlder(device.firmwareVersion, found->version)) offer = found->name;
}

}  // namespace

RefreshOutcome refreshFamily(UpdateConnection& c, const UpdateStore& store,
                             std::string_view baseName) {
    RefreshOutcome outcome = RefreshOutcome::Failed;
    if (c.open()) {
        // No device stands behind this query, so it sends the fixed ID 1, which the answer must
        // repeat to be accepted.
        if (const auto answer = c.query(std::string(baseName) + ";", 1)) {
            bool downloaded = false;
            if (fetchIntoStore(c, store, *answer, &downloaded))
                outcome = downloaded ? RefreshOutcome::Downloaded : RefreshOutcome::Current;
        }
    }
    c.close();
    return outcome;
}

std::optional<std::string> checkDevice(UpdateConnection* c, const UpdateStore& store,
                                       const DeviceCheckInput& device, app::Log& log) {
    std::optional<std::string> offer;
    if (c && c->open()) {
        const std::string name = platform::utf8ToCp1251(device.versionText) + ";";
        if (const auto answer = c->query(name, device.serial)) {
            if (fetchIntoStore(*c, store, *answer)) {
                c->close();
                if (deviceIsOlder(device.firmwareVersion, *versionAfterDash(answer->name)))
                    offer = answer->name;
                else
                    log.info(
                        tr2("Обновления прошивки не требуется", "Firmware update is not required"));
                // Once the server's image is in the store its answer is final: the store is not
                // searched as well, even when no update is needed.
                return offer;
            }
            log.info(tr2("Ошибка загрузки обновления", "Update download error"));
        }
    }
    // Reached when the connection, the query or the fetch failed, or when there is no connection
    // at all.
    if (c) c->close();
    offlineCheck(store, device, offer);
    return offer;
}

}  // namespace zr::firmware
