/*
 * Turns the stored ads settings into the values the ads layer asks for: an SDK configuration, an
 * ad request and a unit id per format. `describe` binds the asset's field names to members;
 * `afterLoad` must then copy the two stored lists into the shared containers, because
 * `requestConfiguration` and `CreateAdRequest` read only those.
 */
#include "game/shell/AdsSettingObjectScript.h"

namespace {
const std::initializer_list<std::pair<const char*, eng::AdTag>> kTags = {
    {"Unspecified", eng::AdTag::Unspecified}, {"False", eng::AdTag::False}, {"True", eng::AdTag::True}};
}

std::string AdsSettingObjectScript::maxAdContentRating(_MaxAdContentRating rating) {
    switch (rating) {
        case _MaxAdContentRating::Gia_Dinh: return "PG";
        case _MaxAdContentRating::Thieu_Nien: return "T";
        case _MaxAdContentRating::Truong_Thanh: return "MA";
        // The enum has a fixed underlying type, so a number outside 0 to 3 is still a valid value:
        // 7 ends here and yields "G".
        default: return "G";
    }
}

eng::RequestConfiguration AdsSettingObjectScript::requestConfiguration() const {
    eng::RequestConfiguration c;
    c.maxAdContentRating = maxAdContentRating(_maxAdContentRating);
    c.tagForChildDirectedTreatment = ForChildDirected;
    c.tagForUnderAgeOfConsent = tagForUnderAgeOfConsent;
    c.testDeviceIds = deviceIds;
    return c;
}

eng::AdRequest AdsSettingObjectScript::CreateAdRequest() const {
    eng::AdRequest r;
    r.keywords = Keywords;
    return r;
}

std::string AdsSettingObjectScript::adUnitId(eng::AdFormat format) const {
    switch (format) {
        case eng::AdFormat::Banner: return Android_banner_id;
        case eng::AdFormat::Interstitial: return Android_Interstitial_id;
        case eng::AdFormat::Rewarded: return Android_rewarded_id;
    }
    // Reached only by a value outside the three formats; the caller then gets an empty id.
    return {};
}

eng::SettingsAsset<AdsSettingObjectScript> AdsSettingObjectScript::load() {
    return eng::SettingsAsset<AdsSettingObjectScript>::load(kResourceName);
}

void AdsSettingObjectScript::describe(eng::RecordBuilder<AdsSettingObjectScript>& b) {
    using R = AdsSettingObjectScript;
    // "Keywords" and "deviceIds" fill the private vectors, since the public members of those names
    // are shared pointers. The quoted names must match the keys in the asset.
    b.enumField("ForChildDirected", &R::ForChildDirected, kTags)
        .enumField("tagForUnderAgeOfConsent", &R::tagForUnderAgeOfConsent, kTags)
        .enumField("_maxAdContentRating", &R::_maxAdContentRating,
                   {{"Chung", _MaxAdContentRating::Chung},
                    {"Gia_Dinh", _MaxAdContentRating::Gia_Dinh},
                    {"Thieu_Nien", _MaxAdContentRating::Thieu_Nien},
                    {"Truong_Thanh", _MaxAdContentRating::Truong_Thanh}})
        .field("Keywords", &R::storedKeywords_)
        .field("KeywordsAdRequest", &R::KeywordsAdRequest)
        .field("deviceIds", &R::storedDeviceIds_)
        .field("Android_banner_id", &R::Android_banner_id)
        .field("Android_Interstitial_id", &R::Android_Interstitial_id)
        .field("Android_rewarded_id", &R::Android_rewarded_id)
        .field("Android_Rewarded_interstitial_id", &R::Android_Rewarded_interstitial_id)
        .field("Android_App_open_id", &R::Android_App_open_id)
        .field("IOS_banner_id", &R::IOS_banner_id)
        .field("IOS_Interstitial_id", &R::IOS_Interstitial_id)
        .field("IOS_rewarded_id", &R::IOS_rewarded_id)
        .field("IOS_Rewarded_interstitial_id", &R::IOS_Rewarded_interstitial_id)
        .field("IOS_App_open_id", &R::IOS_App_open_id);
}

// Assigns through the pointers instead of replacing them, so holders of the containers see the
// loaded lists. The set sorts keywords and drops repeats: "b", "a", "b" becomes "a", "b". Device
// ids keep their order and repeats.
void AdsSettingObjectScript::afterLoad() {
    *Keywords = std::set<std::string>(storedKeywords_.begin(), storedKeywords_.end());
    *deviceIds = storedDeviceIds_;
}
