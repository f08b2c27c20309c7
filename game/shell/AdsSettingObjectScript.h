#pragma once
// What the ads SDK needs from this app, kept as the settings asset "AdmobSetting"
// (assets/settings/AdmobSetting.json): unit ids per platform and format, the content-rating ceiling,
// the child-directed and under-age tags, the keywords of every ad request and the test devices.
//
// - `requestConfiguration()` and `CreateAdRequest()` hand out `deviceIds` and `Keywords` themselves,
//   not copies: a device or keyword added later is seen by every configuration and request built
//   before (the SDK keeps the caller's containers). Copies of the record share them too.
// - The ads start-up (`AdsLoadInit`) sets the SDK's request configuration from it; the banner,
//   interstitial and rewarded controllers take their unit ids (the Android ones) and their request from it when
//   they start, through `eng::MobileAds::settings()`, which `registerShellTypes()` points here.
// - The file's tags are "Unspecified", "False" or "True"; the rating is a name of
//   `_MaxAdContentRating` (or its number). `Keywords` and `deviceIds` are arrays of texts.
// - The four events are never raised (a settings asset holds no scene targets).
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/SettingsAsset.h"
#include "engine/platform/Ads.h"

class AdsSettingObjectScript : public eng::AdSettings {
public:
    enum class _MaxAdContentRating : std::int32_t { Chung = 0, Gia_Dinh = 1, Thieu_Nien = 2, Truong_Thanh = 3 };

    // The resource name the ads layer loads.
    static constexpr const char* kResourceName = "AdmobSetting";

    eng::AdTag ForChildDirected = eng::AdTag::Unspecified;
    eng::AdTag tagForUnderAgeOfConsent = eng::AdTag::Unspecified;
    _MaxAdContentRating _maxAdContentRating = _MaxAdContentRating::Chung;
    std::shared_ptr<std::set<std::string>> Keywords = std::make_shared<std::set<std::string>>();
    std::vector<std::string> KeywordsAdRequest;
    std::shared_ptr<std::vector<std::string>> deviceIds =
        std::make_shared<std::vector<std::string>>(std::vector<std::string>{"SIMULATOR"});
    std::string Android_banner_id;
    std::string Android_Interstitial_id;
    std::string Android_rewarded_id;
    std::string Android_Rewarded_interstitial_id;
    std::string Android_App_open_id;
    std::string IOS_banner_id;
    std::string IOS_Interstitial_id;
    std::string IOS_rewarded_id;
    std::string IOS_Rewarded_interstitial_id;
    std::string IOS_App_open_id;
    eng::CallList OnAdLoadedEvent;
    eng::CallList OnAdFailedToLoadEvent;
    eng::CallList OnAdOpeningEvent;
    eng::CallList OnAdClosedEvent;

    // The SDK's content rating of a ceiling: "PG", "T", "MA"; "G" for Chung and any other value.
    static std::string maxAdContentRating(_MaxAdContentRating rating);

    eng::RequestConfiguration requestConfiguration() const;
    eng::AdRequest CreateAdRequest() const override;
    // The Android unit id of a format (this build's ads layer runs the Android ids).
    std::string adUnitId(eng::AdFormat format) const override;

    // The asset "AdmobSetting" (empty when it cannot be read; the error is logged once).
    static eng::SettingsAsset<AdsSettingObjectScript> load();

    static void describe(eng::RecordBuilder<AdsSettingObjectScript>& b);
    // Moves the stored keyword and device lists into the shared containers.
    void afterLoad();

private:
    std::vector<std::string> storedKeywords_;
    std::vector<std::string> storedDeviceIds_{"SIMULATOR"};
};
