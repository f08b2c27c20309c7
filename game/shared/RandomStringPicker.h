#pragma once
// Draws texts at random without repetition: every text once per run of draws, a new order each
// run (a run may begin with the text that ended the previous one). A picker built from no texts
// returns nothing and logs that once.
#include <optional>
#include <string>
#include <vector>

class RandomStringPicker {
public:
    explicit RandomStringPicker(std::vector<std::string> strings);

    std::optional<std::string> GetRandomString();

    std::vector<std::string> availableStrings;

private:
    std::vector<std::string> allStrings_;
    bool warned_ = false;
};
