#pragma once
// Small extension operations on texts, lists, call lists and navigation agents. Each one's first
// argument is the object it extends.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/CallList.h"

namespace eng {
struct NavMeshAgent;
}

class Extensions {
public:
    // `value` as a decimal integer (optional blanks around it, an optional sign; the same in every
    // locale), or `errVal` when it does not parse or does not fit 32 bits.
    static std::int32_t ToInt(std::string_view value, std::int32_t errVal);

    // Removes every listener that code added to `uEvent` (the scene's calls stay) and adds `call`.
    static void SetListener(eng::CallList& uEvent, std::function<void()> call);
    template <class T>
    static void SetListener(eng::CallList1<T>& uEvent, std::function<void(T)> call) {
        uEvent.removeAllListeners();
        uEvent.addListener(std::move(call));
    }

    // h = 23, then h = h × 31 + c for each UTF-16 code unit c, wrapping at 32 bits. Throws
    // std::invalid_argument for a null text (the empty text gives 23).
    static std::int32_t GetStableHashCode(std::string_view text);
    static std::int32_t GetStableHashCode(const char* text);

    // Clears the agent's path, then its velocity.
    static void ResetMovement(eng::NavMeshAgent& agent);

    // The keys that two or more items share, each once, in the order of each key's first appearance.
    template <class T, class F>
    static auto FindDuplicates(const std::vector<T>& list, F keySelector) {
        using U = std::decay_t<decltype(keySelector(list.front()))>;
        std::vector<U> keys;
        std::vector<int> counts;
        for (const T& item : list) {
            U key = keySelector(item);
            auto it = std::find(keys.begin(), keys.end(), key);
            if (it == keys.end()) {
                keys.push_back(std::move(key));
                counts.push_back(1);
            } else {
                ++counts[static_cast<std::size_t>(it - keys.begin())];
            }
        }
        std::vector<U> out;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (counts[i] > 1) out.push_back(keys[i]);
        return out;
    }

    // True when the list holds two equal items.
    template <class T>
    static bool HasDuplicates(const std::vector<T>& list) {
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j = i + 1; j < list.size(); ++j)
                if (list[i] == list[j]) return true;
        return false;
    }
};
