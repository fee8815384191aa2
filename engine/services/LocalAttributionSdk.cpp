/*
 * Keeps one JSON record of the installation in the data folder and uses its start counter to tell
 * a first start from a later one. The setters only hold the key, app id and customer id in memory.
 * The record is read once, on the first GetInstallationId or Start, and from then on the members
 * are the truth and each save rewrites the whole file from them. Start needs the key and app id
 * set beforehand, then counts the start, saves, and tells the subscribers.
 */
#include "engine/services/LocalAttributionSdk.h"

#include <nlohmann/json.hpp>

#include <random>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/platform/XmlText.h"

namespace Engine {

namespace {

// A version-4 UUID from the system's entropy source: unique per installation, and tied to
// nothing about the player or the machine.
std::string NewInstallationId() {
    std::random_device device;
    unsigned char bytes[16];
    // Four 32-bit draws fill the 16 bytes, low byte first: 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 16; i += 4) {
        const uint32_t r = device();
        for (int j = 0; j < 4; ++j) bytes[i + j] = static_cast<unsigned char>(r >> (8 * j));
    }
    // The high half of byte 6 becomes the version, 4, and the top two bits of byte 8 the variant,
    // binary 10. For example 0xAB turns into 0x4B and 0xFF into 0xBF; the other bits stay random.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char hex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 16; ++i) {
        // A dash before bytes 4, 6, 8 and 10 lands at text positions 8, 13, 18 and 23, the places
        // IsInstallationId checks.
        if (i == 4 || i == 6 || i == 8 || i == 10) id.push_back('-');
        id.push_back(hex[bytes[i] >> 4]);
        id.push_back(hex[bytes[i] & 0x0F]);
    }
    return id;
}

// Accepts the layout NewInstallationId writes, lower-case digits only. The version and variant
// bits are not checked.
bool IsInstallationId(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

LocalAttributionSdk::LocalAttributionSdk(const std::filesystem::path& dataFolder, std::function<DateTime()> now)
    : folder(dataFolder), now(std::move(now)) {}

void LocalAttributionSdk::LoadRecord() {
    if (loaded) return;
    // Set before reading, so a failed read is not tried again and the members keep their defaults.
    loaded = true;
    std::optional<std::string> bytes;
    try {
        bytes = folder.ReadFile(FileName, 1u << 20);
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("attribution: ") + e.what() + "; a new record is started");
    }
    if (!bytes) return;
    // With exceptions off, malformed text gives a discarded value, which is no object, so the test
    // below covers it as well as valid JSON of another type.
    const auto record = nlohmann::json::parse(*bytes, nullptr, false);
    if (!record.is_object()) {
        Debug::LogWarning("attribution: the record in the data folder is unreadable; a new one is started");
        return;
    }
    // Each field is judged on its own: a bad id is dropped and later replaced, while a good start
    // count beside it is still used.
    if (auto it = record.find("installationId"); it != record.end() && it->is_string() &&
                                                 IsInstallationId(it->get<std::string>()))
        installationId = it->get<std::string>();
    if (auto it = record.find("firstStart"); it != record.end() && it->is_string()) firstStart = it->get<std::string>();
    // Kept between 0 and a billion. A count past the signed 64-bit range is a count too (read
    // as signed it would turn negative and make this a first start again).
    constexpr int MaxStarts = 1'000'000'000;
    // The unsigned test comes first because is_number_integer is true for unsigned values too.
    // 5000000000 becomes 1000000000, -3 becomes 0, and 2.5 matches neither branch and leaves 0.
    if (auto it = record.find("starts"); it != record.end() && it->is_number_unsigned()) {
        const auto n = it->get<uint64_t>();
        startCount = n > MaxStarts ? MaxStarts : static_cast<int>(n);
    } else if (it != record.end() && it->is_number_integer()) {
        const auto n = it->get<int64_t>();
        startCount = n < 0 ? 0 : n > MaxStarts ? MaxStarts : static_cast<int>(n);
    }
}

void LocalAttributionSdk::SaveRecord() {
    nlohmann::ordered_json record;
    record["installationId"] = installationId;
    record["firstStart"] = firstStart;
    record["starts"] = startCount;
    record["appId"] = appId;
    record["customerUserId"] = customerUserId;
    try {
        // Invalid UTF-8 in an id is written as a replacement character; the default handler would
        // throw and the record would not be saved.
        folder.WriteFileAtomically(FileName, record.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    } catch (const std::exception& e) {
        Debug::LogError(std::string("attribution: cannot save its record: ") + e.what());
    }
}

std::string LocalAttributionSdk::GetInstallationId() {
    LoadRecord();
    if (installationId.empty()) {
        installationId = NewInstallationId();
        SaveRecord();
    }
    return installationId;
}

void LocalAttributionSdk::Start(std::string_view key, std::string_view callbackObjectName) {
    if (started) return;
    if (key.empty() || developerKey.empty() || key != developerKey) {
        Debug::LogError("attribution: not started: the developer key is missing or differs from the one set "
                        "(attribution.developerKey in Services.json)");
        return;
    }
    if (appId.empty()) {
        Debug::LogError("attribution: not started: no app id (attribution.appId in Services.json)");
        return;
    }
    // Called for its effect: it loads the record, without which startCount would still be 0 and
    // the start would look like the first.
    GetInstallationId();
    callbackObject = std::string(callbackObjectName);
    const bool first = startCount == 0;
    if (first) firstStart = XmlText::FormatDateTime(now());
    ++startCount;
    SaveRecord();
    // Set before the event, so a handler that calls Start again returns at once and the start is
    // not counted twice.
    started = true;
    OnInstallConversion.Invoke(first);
}

}  // namespace Engine
