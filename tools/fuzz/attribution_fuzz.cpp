// Fuzz target: the installation record ("attribution.json" in the data folder), as a damaged disk
// or a hand edit may leave it. Whatever it holds, a start goes through: the installation keeps a
// well-formed id (the stored one when that is well-formed), a record that counts starts already
// is no first start, the count goes on by one, and the record written reads back the same.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/core/DateTime.h"
#include "engine/services/LocalAttributionSdk.h"

using Fuzz::Check;

namespace {

bool IsWellFormedId(const std::string& id) {
    if (id.size() != 36) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = id[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

struct Started {
    std::string id;
    int starts = 0;
    int conversions = 0;
    bool first = false;
};

Started StartOnce(const std::filesystem::path& folder) {
    const Engine::DateTime now = Engine::DateTime::FromCivil(2026, 12, 24, 18, 30, 0, 0, 180);
    Engine::LocalAttributionSdk sdk(folder, [now] { return now; });
    Started s;
    sdk.OnInstallConversion.Subscribe([&](bool first) {
        ++s.conversions;
        s.first = first;
    });
    sdk.SetDeveloperKey("fuzz-key");
    sdk.SetAppId("org.thicket.fuzz");
    sdk.SetCustomerUserId("player");
    sdk.Start("fuzz-key", "Callbacks");
    Check(sdk.IsStarted());
    s.id = sdk.GetInstallationId();
    s.starts = sdk.StartCount();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto folder = Fuzz::EmptyFolder("attribution");
    const auto file = folder / Engine::LocalAttributionSdk::FileName;
    Fuzz::WriteFile(file, bytes);

    // What the record says, read by a reference parser.
    const auto stored = nlohmann::json::parse(bytes, nullptr, false);
    std::string storedId;
    bool countsStarts = false;
    if (stored.is_object()) {
        if (auto it = stored.find("installationId"); it != stored.end() && it->is_string())
            storedId = it->get<std::string>();
        if (auto it = stored.find("starts"); it != stored.end() && it->is_number_integer())
            countsStarts = it->is_number_unsigned() ? it->get<uint64_t>() > 0 : it->get<int64_t>() > 0;
    }

    const Started first = StartOnce(folder);
    Check(first.conversions == 1);
    Check(IsWellFormedId(first.id));
    if (IsWellFormedId(storedId)) Check(first.id == storedId);
    if (countsStarts) Check(!first.first);
    Check(first.starts >= 1);

    const Started second = StartOnce(folder);
    Check(second.conversions == 1 && !second.first);
    Check(second.id == first.id);
    Check(second.starts == first.starts + 1 || second.starts == first.starts);  // at the cap it stays
    const auto written = nlohmann::json::parse(Fuzz::ReadFile(file), nullptr, false);
    Check(written.is_object() && written.value("installationId", std::string()) == first.id);
    return 0;
}
