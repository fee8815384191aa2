/*
 * Reads the services configuration from JSON into one structure whose fields start at their
 * defaults. Load gets the bytes and Parse does the rest, taking the sections one after another
 * through small reader views that write to a field only when the file names it. An absent section
 * or field therefore keeps its default, and an unknown one is logged and ignored. A value that
 * fails its check throws a DataError naming the file and the full path of the field, so the caller
 * gets no half-read configuration.
 */
#include "engine/services/ServicesConfig.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

namespace Engine {

namespace {

using Json = nlohmann::json;

// Reads the fields of one object of the file, naming the file and field in every complaint.
class Section {
public:
    // A null `object` stands for an absent section, on which every read leaves its output alone.
    // The section owns neither the JSON nor the source name, which is held by reference, so both
    // must outlive it.
    Section(const Json* object, std::string path, const std::string& source) : object(object), path(std::move(path)), source(source) {}

    // An absent child still gives a usable section, which spares Parse any presence tests, even
    // for `simulation` inside a missing `ads`. A child that is present must be an object; null is
    // refused too.
    Section Child(const char* name, std::initializer_list<const char*> known) const {
        const Json* child = Find(name);
        if (child && !child->is_object()) Fail(name, "must be an object");
        Section section(child, Path(name), source);
        section.WarnUnknown(known);
        return section;
    }

    // An empty text is accepted and replaces the default.
    void String(const char* name, std::string& out) const {
        if (const Json* v = Find(name)) {
            if (!v->is_string()) Fail(name, "must be a text");
            out = v->get<std::string>();
        }
    }
    // Both bounds are themselves allowed. The type test has to come first, because get<double>()
    // on a text would throw the library's own exception, without the file and field names.
    void Number(const char* name, double& out, double minimum, double maximum) const {
        if (const Json* v = Find(name)) {
            if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < minimum ||
                v->get<double>() > maximum)
                Fail(name, "must be a number from " + Text(minimum) + " to " + Text(maximum));
            out = v->get<double>();
        }
    }
    // `wide` starts from the current value, so an absent field writes the same float back; going
    // from float to double and back is exact.
    void Number(const char* name, float& out, double minimum, double maximum) const {
        double wide = out;
        Number(name, wide, minimum, maximum);
        out = static_cast<float>(wide);
    }
    // A number written with a fraction or exponent is held as floating point by the library, so
    // 5.0 is refused.
    void Integer(const char* name, int& out) const {
        if (const Json* v = Find(name)) {
            if (!v->is_number_integer() || v->get<int64_t>() < INT32_MIN || v->get<int64_t>() > INT32_MAX)
                Fail(name, "must be a whole number");
            out = v->get<int>();
        }
    }
    // The library holds a whole number without a minus sign as unsigned, so this one type test
    // turns away negative numbers as well as fractions.
    void Size(const char* name, std::size_t& out, std::size_t minimum, std::size_t maximum) const {
        if (const Json* v = Find(name)) {
            if (!v->is_number_unsigned() || v->get<uint64_t>() < minimum || v->get<uint64_t>() > maximum)
                Fail(name, "must be a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum));
            out = static_cast<std::size_t>(v->get<uint64_t>());
        }
    }
    // A list in the file replaces the default list instead of adding to it, and an empty one
    // clears it. The codes are gathered aside, so `out` changes only after the last element has
    // passed.
    void Codes(const char* name, std::vector<int>& out) const {
        if (const Json* v = Find(name)) {
            if (!v->is_array()) Fail(name, "must be a list of whole numbers");
            std::vector<int> codes;
            for (const auto& c : *v) {
                if (!c.is_number_integer() || c.get<int64_t>() < INT32_MIN || c.get<int64_t>() > INT32_MAX)
                    Fail(name, "must be a list of whole numbers");
                codes.push_back(c.get<int>());
            }
            out = std::move(codes);
        }
    }

    // Never returns. The readers rely on that: they use the value right after the check, with no
    // else branch.
    [[noreturn]] void Fail(const char* name, const std::string& what) const {
        throw DataError(source + ": field '" + Path(name) + "' " + what);
    }

    // The list must match the fields that Parse reads from the section. A name that is read but
    // not listed would take effect and still be reported as ignored.
    void WarnUnknown(std::initializer_list<const char*> known) const {
        if (!object) return;
        for (auto it = object->begin(); it != object->end(); ++it) {
            bool found = false;
            for (const char* k : known) found = found || it.key() == k;
            if (!found) Debug::LogWarning(source + ": unknown field '" + Path(it.key().c_str()) + "' is ignored");
        }
    }

private:
    // The result points into the parsed document; null means either an absent field or an absent
    // section.
    const Json* Find(const char* name) const {
        if (!object) return nullptr;
        const auto it = object->find(name);
        return it == object->end() ? nullptr : &*it;
    }
    // In `ads.simulation` the name `fillRate` becomes `ads.simulation.fillRate`. The root has an
    // empty path, so its names stand alone.
    std::string Path(const char* name) const { return path.empty() ? name : path + "." + name; }
    // The stream prints 0.1 and 3600, where std::to_string would give 0.100000 and 3600.000000.
    static std::string Text(double v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }

    const Json* object;
    std::string path;
    const std::string& source;
};

}  // namespace

// A file that cannot be opened only causes a warning, but one that opens and holds bad content
// throws from Parse.
ServicesConfig ServicesConfig::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Debug::LogWarning("no services configuration at '" + file.string() + "'; the defaults are used");
        return {};
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return Parse(bytes.str(), file.string(), file.parent_path());
}

ServicesConfig ServicesConfig::Parse(std::string_view json, const std::string& sourceName,
                                     const std::filesystem::path& baseFolder) {
    // The last argument turns off the library's exceptions: bad syntax comes back as a discarded
    // value, which ends in the same DataError as a top-level array.
    const Json document = Json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        throw DataError(sourceName + ": not a JSON object");
    ServicesConfig config;
    const Section root(&document, "", sourceName);
    root.WarnUnknown({"ads", "analytics", "attribution", "remoteSettings", "network"});

    const Section ads = root.Child("ads", {"sdkKey", "rewardedAdUnitId", "simulation"});
    ads.String("sdkKey", config.AdsSdkKey);
    ads.String("rewardedAdUnitId", config.RewardedAdUnitId);
    const Section sim = ads.Child("simulation", {"initializeSeconds", "loadLatencySeconds", "loadLatencyJitterSeconds",
                                                 "fillRate", "loadFailureCodes", "displayFailureRate",
                                                 "displayFailureCodes", "adDurationSeconds",
                                                 "closeButtonDelaySeconds", "rewardLabel", "rewardAmount"});
    auto& s = config.AdsSimulation;
    sim.Number("initializeSeconds", s.InitializeSeconds, 0, 3600);
    sim.Number("loadLatencySeconds", s.LoadLatencySeconds, 0, 3600);
    sim.Number("loadLatencyJitterSeconds", s.LoadLatencyJitterSeconds, 0, 3600);
    sim.Number("fillRate", s.FillRate, 0, 1);
    sim.Codes("loadFailureCodes", s.LoadFailureCodes);
    sim.Number("displayFailureRate", s.DisplayFailureRate, 0, 1);
    sim.Codes("displayFailureCodes", s.DisplayFailureCodes);
    sim.Number("adDurationSeconds", s.AdDurationSeconds, 0, 3600);
    sim.Number("closeButtonDelaySeconds", s.CloseButtonDelaySeconds, 0, 3600);
    sim.String("rewardLabel", s.RewardLabel);
    sim.Integer("rewardAmount", s.RewardAmount);

    const Section analytics =
        root.Child("analytics", {"endpoint", "apiKey", "fileName", "flushIntervalSeconds", "maxBufferedEvents",
                                 "maxFileBytes", "connectTimeoutSeconds", "timeoutSeconds"});
    auto& a = config.Analytics;
    analytics.String("endpoint", a.Endpoint);
    analytics.String("apiKey", a.ApiKey);
    analytics.String("fileName", a.FileName);
    // Runs even when the file gives no name, so the default has to pass as well.
    if (!DataFolder::IsValidFileName(a.FileName))
        analytics.Fail("fileName", "must be a plain file name (the file is kept in the data folder)");
    analytics.Number("flushIntervalSeconds", a.FlushIntervalSeconds, 0.1, 3600);
    analytics.Size("maxBufferedEvents", a.MaxBufferedEvents, 1, 1'000'000);
    analytics.Size("maxFileBytes", a.MaxFileBytes, 1024, std::size_t{1} << 32);
    analytics.Number("connectTimeoutSeconds", a.ConnectTimeoutSeconds, 0.1, 600);
    analytics.Number("timeoutSeconds", a.TotalTimeoutSeconds, 0.1, 600);

    const Section attribution = root.Child("attribution", {"developerKey", "appId", "callbackObjectName"});
    attribution.String("developerKey", config.Attribution.DeveloperKey);
    attribution.String("appId", config.Attribution.AppId);
    attribution.String("callbackObjectName", config.Attribution.CallbackObjectName);

    const Section remote = root.Child("remoteSettings", {"source", "connectTimeoutSeconds", "timeoutSeconds",
                                                         "maxBodyBytes", "maxStringBytes"});
    auto& r = config.Remote;
    remote.String("source", r.Source);
    remote.Number("connectTimeoutSeconds", r.ConnectTimeoutSeconds, 0.1, 600);
    remote.Number("timeoutSeconds", r.TotalTimeoutSeconds, 0.1, 600);
    remote.Size("maxBodyBytes", r.MaxBodyBytes, 2, std::size_t{64} << 20);
    remote.Size("maxStringBytes", r.MaxStringBytes, 1, std::size_t{16} << 20);
    // Only a relative local path is moved to the configuration's folder: with the file in
    // `data/conf`, `../live.json` becomes `data/live.json`. URLs and absolute paths stay as
    // written, and with an empty base folder a relative path does too.
    if (!r.Source.empty() && r.Source.find("://") == std::string::npos && !baseFolder.empty() &&
        std::filesystem::path(r.Source).is_relative())
        r.Source = (baseFolder / r.Source).lexically_normal().string();

    const Section network = root.Child("network", {"mode"});
    // The default takes the same route as a mode from the file, so ParseNetworkMode has to know
    // "auto", or a file without a mode would be refused.
    std::string mode = "auto";
    network.String("mode", mode);
    const auto parsed = ParseNetworkMode(mode);
    if (!parsed) network.Fail("mode", "must be \"auto\", \"online\" or \"offline\"");
    config.Network = *parsed;
    return config;
}

}  // namespace Engine
