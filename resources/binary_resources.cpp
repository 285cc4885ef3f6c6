#include "resources/binary_resources.h"

#include "platform/caseless_compare.h"
#include "resources/resource_ids.h"

namespace {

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
