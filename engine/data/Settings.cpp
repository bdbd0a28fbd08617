#include "engine/data/Settings.h"

#include "engine/core/Hash.h"
#include "engine/data/FileData.h"
#include "engine/data/PathBuilder.h"

namespace Tolva {

namespace {

const char *const kKeys[Settings::kSwitches] = {
    "sound", "music", "online_highscores", "button_mode", "setting1",
    "setting2", "setting3", "setting4", "setting5",
};

} // namespace

Settings *Settings::Instance()
{
    static Settings instance(PathBuilder::Instance()->Build("settings.xml", PathKind_Document).CStr());
    return &instance;
}

Settings::Settings(const char *path) : m_path(path)
{
    StringDyn text;
    if (text.LoadFromFile(m_path.CStr())) {
        Parse(text.CStr());
    }
}

Settings::~Settings()
{
    Save();
}

bool Settings::Set(unsigned bit, bool on)
{
    const bool was = IsOn(bit);
    if (bit < 32) {
        if (on) {
            m_flags |= 1u << bit;
        } else {
            m_flags &= ~(1u << bit);
        }
    }
    return was;
}

const char *Settings::Key(unsigned bit)
{
    return bit < kSwitches ? kKeys[bit] : "";
}

StringDyn Settings::ToText() const
{
    StringDyn text;
    text.Append("<settings>");
    for (unsigned bit = 0; bit < kSwitches; ++bit) {
        text.AppendFormat("<%s value=\"%u\"/>", kKeys[bit], IsOn(bit) ? 1u : 0u);
    }
    text.Append("</settings>");
    return text;
}

bool Settings::Save() const
{
    const StringDyn text = ToText();
    return ReplaceFile(m_path.CStr(), text.CStr(), text.Length());
}

bool Settings::OnElementStart(const StringDyn &name, const StringPairs &attributes)
{
    const NameHash hash = HashName(name.CStr());
    for (unsigned bit = 0; bit < kSwitches; ++bit) {
        if (hash == HashName(kKeys[bit])) {
            Set(bit, attributes.Get("value", 5).ToBool());
            break;
        }
    }
    return true;
}

} // namespace Tolva
