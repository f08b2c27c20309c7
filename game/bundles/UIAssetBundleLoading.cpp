/*
 * Mirrors the bundle manager's progress into UI widgets and passes its failure events on to the
 * handler's own event lists. The display side polls: each update reads the manager's public fields
 * afresh and rewrites texts, gauges and active flags. Numbers go through FormatNumber or
 * SizeSuffix, and Format places them in configurable templates. The error side is driven by events
 * instead: start subscribes to the current manager and onDestroy unsubscribes from that same one.
 */
#include "game/bundles/UIAssetBundleLoading.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

#include "game/bundles/AssetBundleManager.h"

namespace Quenbrix {

namespace {

void setText(const eng::Ref<eng::TextBase>& t, std::string s) {
    if (auto* p = t.get()) p->text = std::move(s);
}

void setActive(const eng::Ref<eng::GameObject>& g, bool on) {
    if (auto* p = g.get()) p->setActive(on);
}

// Ties go to the even neighbour: with 0 decimals, 2.5 gives 2 and 3.5 gives 4. nearbyint obeys the
// thread's current rounding mode, so the mode is set to nearest for this call and then restored
// for other code.
double roundHalfEven(double v, int decimals) {
    double scale = std::pow(10.0, decimals);
    int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double r = std::nearbyint(v * scale) / scale;
    std::fesetround(old);
    return r;
}

}  // namespace

const std::array<std::string, 9>& UIAssetBundleLoading::SizeSuffixes() {
    static const std::array<std::string, 9> s = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    return s;
}

void UIAssetBundleLoading::describe(eng::TypeBuilder<UIAssetBundleLoading>& t) {
    t.field("formatLoadingAssetBundleFileName", &UIAssetBundleLoading::formatLoadingAssetBundleFileName)
        .field("formatLoadedAssetBundles", &UIAssetBundleLoading::formatLoadedAssetBundles)
        .field("formatLoadingSpeedPerSeconds", &UIAssetBundleLoading::formatLoadingSpeedPerSeconds)
        .field("formatLoadingRemainingSeconds", &UIAssetBundleLoading::formatLoadingRemainingSeconds)
        .field("formatLoadingAssetBundleFileSize", &UIAssetBundleLoading::formatLoadingAssetBundleFileSize)
        .field("rootObject", &UIAssetBundleLoading::rootObject)
        .field("uiTextProgress", &UIAssetBundleLoading::uiTextProgress)
        .field("imageGage", &UIAssetBundleLoading::imageGage)
        .field("totalRootObject", &UIAssetBundleLoading::totalRootObject)
        .field("uiTextTotalProgress", &UIAssetBundleLoading::uiTextTotalProgress)
        .field("imageGageTotal", &UIAssetBundleLoading::imageGageTotal)
        .field("textLoadingAssetBundleFileName", &UIAssetBundleLoading::textLoadingAssetBundleFileName)
        .field("textLoadedAssetBundlesCount", &UIAssetBundleLoading::textLoadedAssetBundlesCount)
        .field("textLoadingSpeedPerSeconds", &UIAssetBundleLoading::textLoadingSpeedPerSeconds)
        .field("textLoadingRemainingSeconds", &UIAssetBundleLoading::textLoadingRemainingSeconds)
        .field("textLoadingAssetBundleFileSize", &UIAssetBundleLoading::textLoadingAssetBundleFileSize)
        .field("loadingSignalObjects", &UIAssetBundleLoading::loadingSignalObjects)
        .field("loadedSignalObjects", &UIAssetBundleLoading::loadedSignalObjects);
}

void UIAssetBundleLoading::awake() {
    setActive(rootObject, false);
    setActive(totalRootObject, false);
}

// Builds the result in one pass over the template, so braces that come in with an argument are
// never expanded themselves.
std::string UIAssetBundleLoading::Format(const std::string& format, const std::string& arg0, const std::string& arg1) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Everything up to the closing brace is swallowed, so "{0:N2}" yields arg0 just as "{0}"
        // does; number formatting must already be done. "{2}" or an unclosed "{0" is copied as
        // plain text.
        if (format[i] == '{' && i + 2 < format.size() && (format[i + 1] == '0' || format[i + 1] == '1')) {
            std::size_t close = format.find('}', i);
            if (close != std::string::npos) {
                out += format[i + 1] == '0' ? arg0 : arg1;
                i = close;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

// Produces fixed decimals with comma grouping, so 1234567.891 with 2 decimals becomes
// "1,234,567.89". Infinity and NaN give an empty string, and the decimals are clamped to 0..15.
std::string UIAssetBundleLoading::FormatNumber(double value, int decimals) {
    if (!std::isfinite(value)) return {};
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, roundHalfEven(value, decimals));
    std::string s = buf;
    bool negative = !s.empty() && s[0] == '-';
    if (negative) s.erase(0, 1);
    std::size_t dot = s.find('.');
    std::string whole = s.substr(0, dot), frac = dot == std::string::npos ? "" : s.substr(dot);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in where the number of digits still to come is a multiple of three: 1234567
        // has seven digits, so it gets one before index 1 and one before index 4.
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    // The sign returns only if a nonzero digit survived rounding: -0.001 with 2 decimals shows
    // "0.00", not "-0.00".
    if (negative && s.find_first_not_of("0.") != std::string::npos) grouped = "-" + grouped;
    return grouped + frac;
}

// Picks the 1024-based unit from the logarithm: 1536 has magnitude 1, is divided to 1.5 and fills
// the template with "1.50" and "KB". A negative decimal count means 2 here, unlike in
// FormatNumber, which takes it as 0.
std::string UIAssetBundleLoading::SizeSuffix(const std::string& format, double value, int decimalPlaces) {
    if (!std::isfinite(value)) return {};
    if (decimalPlaces < 0) decimalPlaces = 2;
    // The recursion keeps the logarithm's argument positive; the minus sign lands before the whole
    // formatted template, not just before the number.
    if (value < 0) return "-" + SizeSuffix(format, -value, decimalPlaces);
    // Zero bypasses the template, so any extra wording in the format does not appear for it.
    if (value == 0) return FormatNumber(0, decimalPlaces) + " bytes";
    // Below one byte per 1024 of a byte the table has no unit: show bytes.
    int mag = value < 1 ? 0 : static_cast<int>(std::log(value) / std::log(1024.0));
    if (mag > 8) mag = 8;
    double adjusted = value / std::pow(1024.0, mag);
    // Moves up a unit once the rounded number would need four digits before the point: 1000 bytes
    // becomes 0.98 KB, while 999 stays in bytes. The test uses the rounded value because that is
    // what gets displayed.
    if (mag < 8 && roundHalfEven(adjusted, decimalPlaces) >= 1000) {
        ++mag;
        adjusted /= 1024;
    }
    return Format(format, FormatNumber(adjusted, decimalPlaces), SizeSuffixes()[static_cast<std::size_t>(mag)]);
}

void UIAssetBundleLoading::update() {
    AssetBundleManager* m = AssetBundleManager::Singleton.get();
    using S = AssetBundleManager::LoadState;
    // Without a manager the state counts as None, so the later branch that dereferences m is
    // reached only when m is not null.
    S state = m ? m->CurrentLoadState : S::None;
    // Outside the bundle phase both roots are hidden. During that phase with a bundle count of 0,
    // neither branch runs and the widgets keep what they showed before.
    if (state != S::LoadAssetBundles) {
        setActive(rootObject, false);
        setActive(totalRootObject, false);
        setText(textLoadingAssetBundleFileName, {});
        setText(textLoadedAssetBundlesCount, {});
    } else if (m->LoadingAssetBundlesCount > 0) {
        setActive(rootObject, true);
        setActive(totalRootObject, true);
        // The current request may be null, in which case the gauge reads 0. The gauge takes the
        // fraction and the text the percentage: 0.5 fills half and shows "50.00%".
        float p = m->CurrentWebRequest ? m->CurrentWebRequest->downloadProgress() : 0.0f;
        setText(uiTextProgress, FormatNumber(p * 100.0, 2) + "%");
        if (auto* g = imageGage.get()) g->setFillAmount(p);
        float total = m->TotalLoadProgress();
        setText(uiTextTotalProgress, FormatNumber(total * 100.0, 2) + "%");
        if (auto* g = imageGageTotal.get()) g->setFillAmount(total);
        setText(textLoadedAssetBundlesCount, Format(formatLoadedAssetBundles, std::to_string(m->LoadedAssetBundlesCount),
                                                    std::to_string(m->LoadingAssetBundlesCount)));
        const std::string& name = m->LoadingAssetBundleFileName;
        setText(textLoadingAssetBundleFileName, name.empty() ? std::string() : Format(formatLoadingAssetBundleFileName, name));
        // With no file name there is nothing for speed, time and size to refer to, so they are
        // blanked instead of keeping the previous bundle's values.
        if (name.empty()) {
            setText(textLoadingSpeedPerSeconds, {});
            setText(textLoadingRemainingSeconds, {});
            setText(textLoadingAssetBundleFileSize, {});
        } else {
            setText(textLoadingSpeedPerSeconds, m->LoadingSpeedPerSeconds <= 0
                                                    ? std::string()
                                                    : SizeSuffix(formatLoadingSpeedPerSeconds, m->LoadingSpeedPerSeconds, 2));
            // Remaining time starts out infinite in the manager. FormatNumber would return an
            // empty string for it, but the template's own wording would still show, so the whole
            // text is blanked here.
            setText(textLoadingRemainingSeconds,
                    std::isinf(m->LoadingRemainingSeconds) || std::isnan(m->LoadingRemainingSeconds)
                        ? std::string()
                        : Format(formatLoadingRemainingSeconds, FormatNumber(m->LoadingRemainingSeconds, 0)));
            setText(textLoadingAssetBundleFileSize,
                    SizeSuffix(formatLoadingAssetBundleFileSize, static_cast<double>(m->LoadingAssetBundleFileSize), 2));
        }
    }
    // Loading signals stay on in every state except Done, including before a run starts and when
    // there is no manager; loaded signals are the exact opposite.
    bool done = state == S::Done;
    for (const auto& g : loadingSignalObjects) setActive(g, !done);
    for (const auto& g : loadedSignalObjects) setActive(g, done);
}

// ---- error handler ----

void UIAssetBundleErrorHandler::describe(eng::TypeBuilder<UIAssetBundleErrorHandler>& t) {
    t.field("onManifestLoadedFail", &UIAssetBundleErrorHandler::onManifestLoadedFail)
        .field("onAssetBundlesLoadedFail", &UIAssetBundleErrorHandler::onAssetBundlesLoadedFail);
    t.handler("OnManifestLoadedFail", &UIAssetBundleErrorHandler::OnManifestLoadedFail);
    t.handler("OnAssetBundlesLoadedFail", &UIAssetBundleErrorHandler::OnAssetBundlesLoadedFail);
}

// Listener ids belong to the manager that issued them, so removal goes through the remembered
// manager and not through Singleton, which may have changed. Clearing the ids and the reference
// makes a repeated call harmless.
void UIAssetBundleErrorHandler::removeListeners() {
    if (auto* m = registeredWith_.get()) {
        if (manifestListener_) m->onManifestLoadedFail.removeListener(manifestListener_);
        if (bundlesListener_) m->onAssetBundlesLoadedFail.removeListener(bundlesListener_);
    }
    manifestListener_ = bundlesListener_ = 0;
    registeredWith_ = nullptr;
}

void UIAssetBundleErrorHandler::start() {
    AssetBundleManager* m = AssetBundleManager::Singleton.get();
    // Subscription is attempted only here, so a manager must already be the Singleton when start
    // runs; otherwise this handler forwards nothing.
    if (!m) return;
    // Drops any earlier pair first, so that a repeated start does not forward each failure twice.
    removeListeners();
    // The listeners capture a reference that is checked at each call, not a raw this pointer,
    // because the manager's lists hold them independently of this component.
    eng::Ref<UIAssetBundleErrorHandler> self(this);
    manifestListener_ = m->onManifestLoadedFail.addListener([self] {
        if (auto* h = self.get()) h->OnManifestLoadedFail();
    });
    bundlesListener_ = m->onAssetBundlesLoadedFail.addListener([self] {
        if (auto* h = self.get()) h->OnAssetBundlesLoadedFail();
    });
    registeredWith_ = m;
}

void UIAssetBundleErrorHandler::onDestroy() { removeListeners(); }

void UIAssetBundleErrorHandler::OnManifestLoadedFail() { onManifestLoadedFail.invoke(); }
void UIAssetBundleErrorHandler::OnAssetBundlesLoadedFail() { onAssetBundlesLoadedFail.invoke(); }

}  // namespace Quenbrix
