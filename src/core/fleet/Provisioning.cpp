/*
 * Turns a backup or a profile into one WriteSource and puts that source onto a device. The target
 * is built over what the device holds now, so whatever the source leaves out stays as it was. The
 * difference between the two decides which parts are written, in a fixed order: configuration,
 * identifier, cards, protection. Each step takes over the password the step before it ended with,
 * and a failed step stops the later writes but not the final read back. That read back, compared
 * with the target, settles the outcome.
 */
#include "core/fleet/Provisioning.h"

#include <algorithm>

#include "core/app/Language.h"
#include "core/cards/CardFileImport.h"
#include "core/cards/CardNumber.h"
#include "core/cards/SurnameMode.h"
#include "core/config/ConfigFields.h"
#include "core/config/ConfigWriter.h"
#include "core/config/UserString.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Paths.h"
#include "core/protection/PasswordRules.h"
#include "core/protection/ProtectionCommands.h"

namespace zr::fleet {

using app::tr2;
namespace fs = std::filesystem;

namespace {

bool contains(const std::vector<Part>& parts, Part part) {
    return std::find(parts.begin(), parts.end(), part) != parts.end();
}

std::string deviceText(const link::DeviceIdentity& id) {
    return link::typeTitle(id.typeCode, id.caps) + " " + link::serialText(id.serial);
}

// What the device is to hold: what it holds, with the source over it.
struct Target {
    DeviceContents contents;
    bool cardsFromDevice = false;  // the device's own list, rewritten in another mode
};

// A source without a card file hands over its ready list, or none. File bytes are parsed anew for
// each device, because the number format depends on the device type and on the block about to be
// written, not the one it holds: a profile that sets CardFormat also changes how its own card file
// is read.
std::optional<cards::CardList> profileCards(const WriteSource& s, const IdentifiedDevice& device,
                                            const config::DeviceConfig& block, app::Log& log) {
    if (!s.cardFileBytes) return s.cards;
    const std::uint8_t type = device.identity.typeCode;
    cards::CardFileContext context;
    context.fuelController = blockFamilyOf(type) == BlockFamily::Fuel;
    context.defaultFormat =
        cards::defaultCardFormat(config::shownCardFormat(config::cardsOf(block).cardFormat), type);
    const auto kind = cards::cardFileKindOf(s.cardFileName.value_or(""), *s.cardFileBytes);
    return cards::importCardFile(kind, *s.cardFileBytes, context, log);
}

}  // namespace

// `assignments` stays empty here, since the whole block comes from the backup. `backedUp` lets
// writeAndVerify tell when the device is another one, and the kept password serves both to unlock
// and as the password of a restored protection.
WriteSource sourceOfBackup(const LoadedBackup& backup) {
    WriteSource s;
    s.kind = WriteSource::Kind::Backup;
    s.family = blockFamilyOf(backup.manifest.device.typeCode);
    s.backedUp = backup.manifest.device;
    s.block = backup.contents.config;
    s.identifier = backup.contents.identifier;
    s.protectionLevel = backup.contents.protectionLevel;
    s.surnameMode = backup.contents.surnameMode;
    s.cards = backup.contents.cards;
    s.password = backup.password;
    return s;
}

// `block` stays unset, so the fields named go over the device's own block. The card file is read
// here once and kept as raw bytes; a file that cannot be opened thus stops the run before a device
// is touched.
std::optional<WriteSource> sourceOfProfile(const Profile& p, const fs::path& profileFolder,
                                           std::string& error) {
    WriteSource s;
    s.kind = WriteSource::Kind::Profile;
    s.family = p.family;
    s.assignments = p.assignments;
    s.identifier = p.identifier;
    s.protectionLevel = p.protectionLevel;
    s.surnameMode = p.surnameMode;
    if (p.cardListFile) {
        const fs::path given = platform::pathFromUtf8(*p.cardListFile);
        // With CardList=cards.txt the file is looked for beside the profile, whatever the current
        // directory is.
        const fs::path file = given.is_absolute() ? given : profileFolder / given;
        std::string bytes;
        if (!platform::readWholeFile(file, bytes)) {
            error = tr2("Не удалось открыть файл ", "Cannot open file ") + platform::utf8Of(file);
            return std::nullopt;
        }
        s.cardFileName = platform::utf8Of(file.filename());
        s.cardFileBytes = std::move(bytes);
    }
    return s;
}

// These words do not pass through tr2 and so stay the same in either language, unlike those of
// outcomeText.
const char* outcomeName(WriteOutcome outcome) {
    switch (outcome) {
        case WriteOutcome::Verified:
            return "verified";
        case WriteOutcome::Unchanged:
            return "unchanged";
        case WriteOutcome::Differs:
            return "differs";
        case WriteOutcome::Failed:
            return "failed";
        case WriteOutcome::Skipped:
            return "skipped";
        case WriteOutcome::DryRun:
            return "dry_run";
    }
    // Reached just by a value that is no enumerator.
    return "";
}

std::string outcomeText(WriteOutcome outcome) {
    switch (outcome) {
        case WriteOutcome::Verified:
            return tr2("записано и проверено", "written and verified");
        case WriteOutcome::Unchanged:
            return tr2("без изменений", "unchanged");
        case WriteOutcome::Differs:
            return tr2("записано, но отличается", "written, but differs");
        case WriteOutcome::Failed:
            return tr2("ошибка", "failed");
        case WriteOutcome::Skipped:
            return tr2("пропущен", "skipped");
        case WriteOutcome::DryRun:
            return tr2("будет изменено", "would change");
    }
    return {};
}

// Works in stages: check the fit, read the device, build the target, compare, write, read back,
// compare again. Every return before the writes leaves the device's contents as they were. The
// link may be left at a new address when the configuration changes it.
WriteReport writeAndVerify(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                           cards::TransferProgress& progress, const IdentifiedDevice& device,
                           const WriteSource& s, const WriteInput& in) {
    // The outcome starts as Failed, so the early returns below that set just a message report a
    // failure.
    WriteReport r;
    const link::DeviceIdentity& id = device.identity;
    const auto family = blockFamilyOf(id.typeCode);
    // A source without a family fits any device that has a configuration block; a device without
    // one is skipped whatever the source says.
    if (!family || (s.family && *s.family != *family)) {
        r.outcome = WriteOutcome::Skipped;
        r.message = s.family ? (s.kind == WriteSource::Kind::Backup
                                    ? tr2("копия - для приборов другого семейства (",
                                          "the backup is for another family of devices (")
                                    : tr2("профиль - для приборов другого семейства (",
                                          "the profile is for another family of devices (")) +
                                   blockFamilyText(*s.family) + ")"
                             : tr2("у прибора нет конфигурации", "the device has no configuration");
        log.info(deviceText(id) + ": " + tr2("пропущен: ", "skipped: ") + r.message);
        return r;
    }
    // Another device of the same family is reported but not refused: the write goes on.
    if (s.backedUp && (s.backedUp->typeCode != id.typeCode || s.backedUp->serial != id.serial))
        log.error(tr2("Копия сделана с другого прибора: ", "The backup is of another device: ") +
                  deviceText(*s.backedUp) + tr2(", прибор - ", ", this is ") + deviceText(id));

    // What the device holds now; its card list only by its header, unless a dry run has
    // to tell the cards that would change.
    const bool surnamesSupported = device.versionRead && device.features.surnames;
    ReadContentsResult now = readContents(link, clock, log, progress, device,
                                          {in.speedIndex, in.dryRun && (s.cards || s.cardFileBytes)});
    // Without the present block there is nothing to lay the source over or compare with, so
    // nothing is written.
    if (contains(now.notRead, Part::Config)) {
        r.message = tr2("конфигурация прибора не считана", "the device's configuration was not read");
        return r;
    }
    const DeviceContents& current = now.contents;
    Target target;
    DeviceContents& t = target.contents;
    t.identity = id;
    config::DeviceConfig block = *current.config;
    if (s.block) {
        // The port word is carried over from the device: a backup made at address 5 and restored
        // to a device at address 9 leaves it at 9. Taking the word from the backup could put two
        // devices of one line on the same address.
        const config::InterfaceWord own = config::portOf(block);
        block = *s.block;
        config::portOf(block) = own;
    }
    // Applied after the port word is put back, so a profile that names ModBusAddrCR does change
    // the address. All fields go into the local copy first; one refused field skips the device
    // with nothing written.
    for (const auto& assignment : s.assignments) {
        std::string why;
        if (!config::setConfigField(block, assignment, why)) {
            r.outcome = WriteOutcome::Skipped;
            r.message = why;
            log.error(deviceText(id) + ": " + why);
            return r;
        }
    }
    t.config = block;
    // An identifier or a level that the device has no feature for is left out of the target, not
    // counted as a failure.
    if (s.identifier && device.features.userString) t.identifier = s.identifier;
    if (s.protectionLevel && device.features.protection) t.protectionLevel = s.protectionLevel;
    std::optional<bool> deviceMode;
    if (surnamesSupported) deviceMode = cards::readSurnameMode(link, clock);
    // The source's mode comes first, then the device's own, then false. A profile without
    // WhithFamily on a device that stores names gives true; a device without the feature gives
    // false even if the source says true.
    const bool mode = surnamesSupported && s.surnameMode.value_or(deviceMode.value_or(false));
    if (surnamesSupported) t.surnameMode = mode;
    t.cards = profileCards(s, device, block, log);
    // A file was given but yielded no list. A source with no cards at all passes on with `t.cards`
    // unset, which means the device's list is not to be replaced.
    if (s.cardFileBytes && !t.cards) {
        r.message = tr2("файл карт пуст", "the card file is empty");
        return r;
    }

    // The cards as the device will hold them: names cut to what a record carries, or
    // none where the list is stored without them.
    if (t.cards) {
        // Called for its effect on the list; the images it returns are dropped here and made again
        // just before the write.
        cards::prepareCardImages(*t.cards, mode);
        bool namesDropped = false;
        if (!mode)
            for (auto& card : *t.cards) {
                namesDropped = namesDropped || !card.name.empty();
                card.name.clear();
            }
        if (namesDropped)
            log.info(deviceText(id) + ": " +
                     tr2("фамилии не записываются: прибор хранит список без них",
                         "names are not written: the device keeps its list without them"));
    }

    // What would change.
    DeviceContents before = current;
    // The mode read from the device itself goes into the comparison, so a change of mode shows
    // among the planned differences.
    before.surnameMode = deviceMode;
    if (!t.cards && surnamesSupported && deviceMode && *deviceMode != mode) {
        // Only the mode changes: the device's own list is written again in it.
        cards::ReadCardsInput read;
        // The whole list is needed, since it will be written back. A list without a header or with
        // a wrong checksum stops the run: rewriting it would replace the device's cards with a
        // faulty copy.
        const auto list = cards::readCardList(link, clock, log, progress, read);
        if (!list.headerRead || !list.checksumMatched) {
            r.message = tr2("список карт прибора не считан", "the device's card list was not read");
            return r;
        }
        // The same list stands on both sides, so the comparison shows no card as changed, just the
        // mode.
        t.cards = list.cards;
        before.cards = list.cards;
        target.cardsFromDevice = true;
    }
    const auto header = t.cards ? readCardListHeader(link, in.speedIndex) : std::nullopt;
    bool cardsDiffer = false;
    if (t.cards) {
        const cards::CardListHeader meant = headerOfList(*t.cards, mode);
        // The headers stand in for the full lists. An unreadable header counts as a difference,
        // and so does a change of mode, because the records then have to be stored in another
        // layout.
        cardsDiffer = !header || !sameList(*header, meant) || (deviceMode && *deviceMode != mode);
        // The cards themselves were not read, but the header agrees, so the meant list is taken as
        // the one held and the plan shows no card changes.
        if (!before.cards && !cardsDiffer) before.cards = t.cards;
    }
    r.planned = compareContents(before, t);
    // The dry run ends here, after the reads and before the first write.
    if (in.dryRun) {
        r.outcome = WriteOutcome::DryRun;
        return r;
    }

    // The writes, each only where something differs.
    protection::PasswordContext password = in.password;
    password.protectionSupported = device.features.protection;
    password.serial = id.serial;
    // The password given for the run goes before the one kept in the backup. Only a well-formed
    // one becomes the current password; otherwise the value that came with the input stays.
    if (password.passwordField.empty() && s.password) password.passwordField = *s.password;
    if (protection::isWellFormedPassword(password.passwordField))
        password.currentPassword = password.passwordField;
    bool failed = false;
    // Collects the reasons in one message, parted by "; ", and sets the flag that each later write
    // tests.
    const auto fail = [&](Part part, const std::string& why) {
        failed = true;
        if (!r.message.empty()) r.message += "; ";
        r.message += partText(part) + ": " + why;
    };

    // The configuration goes first, and the steps after it use the address it may have changed.
    if (!r.planned.config.empty()) {
        config::SaveConfigInput save;
        save.deviceConnected = true;
        save.typeCode = id.typeCode;
        save.pcSpeedIndex = in.speedIndex;
        save.deviceAddress = link.address();
        save.block = *t.config;
        save.image = current.config;
        save.password = password;
        const config::SaveConfigResult saved =
            config::saveConfiguration(link, clock, log, save);
        password.currentPassword = saved.unlock.currentPassword;
        if (saved.unlock.failed())
            fail(Part::Config, tr2("прибор не разблокирован", "the device was not unlocked"));
        else if (!saved.blockSent || !saved.readBack)
            fail(Part::Config, tr2("не записана", "not written"));
        // Listed as written once the block was sent, even if it was not read back and the step has
        // failed.
        if (saved.blockSent) r.written.push_back(Part::Config);
        // The rest follows the device to the address it took.
        if (saved.addressChanged) link.setAddress(config::portOf(*t.config).address);
    }
    if (!failed && r.planned.identifier) {
        const auto w = config::writeUserStringWithConfiguration(link, clock, log, *t.identifier,
                                                                password);
        password.currentPassword = w.unlock.currentPassword;
        if (w.unlock.failed())
            fail(Part::Identifier, tr2("прибор не разблокирован", "the device was not unlocked"));
        // Tested apart from failed(): protection that the unlock took off is put back whether or
        // not the string was written.
        if (w.unlock.mustRestore()) protection::restoreProtection(link, clock);
        if (w.attempted) r.written.push_back(Part::Identifier);
    }
    if (!failed && t.cards && cardsDiffer) {
        cards::WriteCardsInput write;
        write.surnamesSupported = surnamesSupported;
        write.surnameMode = mode;
        // A copy is prepared, so the target stays as it is for the comparison at the end.
        cards::CardList list = *t.cards;
        write.images = cards::prepareCardImages(list, mode);
        cards::warnAboutLimits(list, log);
        const cards::SaveCardsResult saved =
            cards::saveCardList(link, clock, log, progress, write, password);
        password.currentPassword = saved.unlock.currentPassword;
        // Just a save that was not attempted fails here; a list the device took wrongly is found
        // by the read back.
        if (!saved.attempted())
            fail(Part::Cards, tr2("прибор не разблокирован", "the device was not unlocked"));
        else
            r.written.push_back(Part::Cards);
    }
    // Protection goes last, so the writes above meet the old level and password. A level in force
    // is removed before another is set: from 1 to 2 is a removal and a set, from 2 to 0 a removal
    // alone, from 0 to 1 a set alone. A level that was not read counts as 0.
    if (!failed && r.planned.protectionLevel) {
        const std::uint16_t level = *t.protectionLevel;
        // A restored level gets the backup's kept password; without one, the current password is
        // used again.
        const std::string newPassword = s.password.value_or(password.currentPassword);
        if (current.protectionLevel.value_or(0) != 0) {
            const auto removed = protection::removeProtection(
                link, clock, log, password.currentPassword, password.currentPassword);
            if (!removed.done())
                fail(Part::Protection, tr2("защита не снята", "protection was not removed"));
        }
        if (!failed && level != 0) {
            const auto set = protection::setProtection(
                link, clock, log, {level, newPassword, password.passwordFolder, id.serial});
            if (!set.done()) fail(Part::Protection, tr2("защита не установлена", "protection was not set"));
        }
        r.written.push_back(Part::Protection);
    }

    // Everything meant, read back.
    ReadContentsResult back =
        readContents(link, clock, log, progress, device,
                     {in.speedIndex, t.cards && (cardsDiffer || target.cardsFromDevice)});
    DeviceContents& after = back.contents;
    // A list that was not rewritten is not read in full again. If its header still agrees, the
    // meant cards stand for the held ones; if not, or if it cannot be read, the cards count as not
    // read back.
    if (t.cards && !after.cards && !contains(back.notRead, Part::Cards)) {
        // Not written: its header still agrees with what is meant.
        const auto again = readCardListHeader(link, in.speedIndex);
        const cards::CardListHeader meant = headerOfList(*t.cards, mode);
        if (again && sameList(*again, meant))
            after.cards = t.cards;
        else
            back.notRead.push_back(Part::Cards);
    }
    if (surnamesSupported && t.cards) after.surnameMode = cards::readSurnameMode(link, clock);
    // A part that cannot be read back makes the outcome Failed even if its write went well, since
    // nothing proves what the device holds.
    for (const Part part : back.notRead) fail(part, tr2("не считано для проверки", "not read back"));
    r.remaining = compareContents(t, after);

    // A failure outranks a difference: with the configuration written and the identifier refused
    // the outcome is Failed, while `written` still lists the configuration. Unchanged needs both
    // an equal read back and no write.
    if (failed)
        r.outcome = WriteOutcome::Failed;
    else if (!r.remaining.equal())
        r.outcome = WriteOutcome::Differs;
    else
        r.outcome = r.written.empty() ? WriteOutcome::Unchanged : WriteOutcome::Verified;
    if (r.outcome == WriteOutcome::Differs)
        for (const std::string& line : differenceLines(r.remaining))
            log.error(tr2("Не принято прибором: ", "Not taken by the device: ") + line);
    return r;
}

}  // namespace zr::fleet
