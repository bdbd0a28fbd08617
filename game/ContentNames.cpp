#include "game/ContentNames.h"

#include "engine/data/Settings.h"

#include <string>
#include <vector>

namespace Snapmaw {

void SpellSwitchVariable(unsigned bit, Tolva::StringDyn &name)
{
    name.Format("%s_is_on", Tolva::Settings::Key(bit));
}

namespace {

// The tables spelled out once, as null-terminated lists of C strings.
class ExpandedNames {
public:
    ExpandedNames()
    {
#define SNAPMAW_ADD_RESOURCE(constant, text) m_resources.push_back(constant);
        SNAPMAW_RESOURCE_NAMES(SNAPMAW_ADD_RESOURCE)
#undef SNAPMAW_ADD_RESOURCE
#define SNAPMAW_ADD_VARIABLE(constant, text) m_spelled.push_back(constant);
        SNAPMAW_VARIABLE_NAMES(SNAPMAW_ADD_VARIABLE)
#undef SNAPMAW_ADD_VARIABLE
        Tolva::StringDyn name;
#define SNAPMAW_FAMILY_ITEM(constant, stem, count) constant,
        for (const NumberedName &family : {SNAPMAW_NUMBERED_VARIABLE_NAMES(SNAPMAW_FAMILY_ITEM)}) {
#undef SNAPMAW_FAMILY_ITEM
            for (unsigned i = 0; i < family.count; ++i) {
                family.Spell(i, name);
                m_spelled.push_back(name.CStr());
            }
        }
        for (unsigned bit = 0; bit < Tolva::Settings::kSwitches; ++bit) {
            SpellSwitchVariable(bit, name);
            m_spelled.push_back(name.CStr());
        }
        for (const std::string &variable : m_spelled) {
            m_variables.push_back(variable.c_str());
        }
        m_resources.push_back(nullptr);
        m_variables.push_back(nullptr);
        m_lists.resources = m_resources.data();
        m_lists.variables = m_variables.data();
    }

    const Tolva::ContentCodeNames &Lists() const { return m_lists; }

private:
    std::vector<const char *> m_resources;
    std::vector<std::string> m_spelled;
    std::vector<const char *> m_variables;
    Tolva::ContentCodeNames m_lists;
};

} // namespace

const Tolva::ContentCodeNames &CodeContentNames()
{
    static const ExpandedNames names;
    return names.Lists();
}

} // namespace Snapmaw
