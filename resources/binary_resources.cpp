#include "resources/binary_resources.h"

#include <cctype>

#include "resources/resource_ids.h"

namespace {

bool EqualsIgnoringCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(left[i])) !=
            std::toupper(static_cast<unsigned char>(right[i]))) {
            return false;
        }
    }
    return true;
}

/// The start-up content of Setting.ini: the section header line with its CR LF.
constexpr unsigned char kSettingTemplate[] = {'[', 'S', 'e', 't',  't', 'i',
                                              'n', 'g', ']', '\r', '\n'};
static_assert(sizeof kSettingTemplate == 11);

constexpr ResourceBlock kSettingTemplateBlock{kSettingTemplate, sizeof kSettingTemplate};

}  // namespace

const ResourceBlock* FindResource(std::string_view typeName, int number) {
    if (EqualsIgnoringCase(typeName, "SET") && number == IDR_SETTING_TEMPLATE) {
        return &kSettingTemplateBlock;
    }
    return nullptr;
}
