#include "ui/TangHudCodexText.h"
#include "ui/UiTexts.h"

#include <vector>

namespace Qiluan::UI {

std::string GetArchHeritageLore(Core::ArchTheme theme) {
    switch (theme) {
    case Core::ArchTheme::HangingTemplePenglai:
        return Texts::LoreHangingTemplePenglai;
    case Core::ArchTheme::YingxianStarBronze:
        return Texts::LoreYingxianStarBronze;
    case Core::ArchTheme::DunhuangLotusArch:
        return Texts::LoreDunhuangLotusArch;
    case Core::ArchTheme::GuanghanWhiteJade:
        return Texts::LoreGuanghanWhiteJade;
    default:
        return Texts::LoreDamingSumeruImperial;
    }
}

std::string DescribeChapterElementsNoSpoiler(const Core::LevelDefinition& level) {
    bool toggle = false, pulse = false, portal = false, noRide = false, flip = false, interlock = false;
    for (const Core::NodeDef& n : level.Nodes) {
        toggle = toggle || n.Kind == Core::NodeKind::ToggleSeal;
        pulse = pulse || n.Kind == Core::NodeKind::PulseSeal;
        portal = portal || n.Kind == Core::NodeKind::Portal;
    }
    for (const Core::MechanismDef& m : level.Mechanisms) {
        noRide = noRide || !m.AllowRide;
        flip = flip || (m.Kind == Core::MechanismKind::Rotate && m.Axis != Core::AxisKind::Y);
        interlock = interlock || !m.Interlocks.empty();
    }
    std::vector<const char*> names;
    const std::pair<bool, const char*> table[] = {
        {toggle, Texts::ElementToggleSeal}, {pulse, Texts::ElementPulseSeal},
        {portal, Texts::ElementPortal},     {noRide, Texts::ElementNoRide},
        {flip, Texts::ElementFlip},         {interlock, Texts::ElementInterlock}};
    for (const auto& [present, name] : table) {
        if (present) {
            names.push_back(name);
        }
    }
    if (names.empty()) {
        return Texts::ElementsNone;
    }
    std::string out = Texts::ElementsLead;
    for (std::size_t i = 0; i < names.size(); ++i) {
        out += (i > 0 ? Texts::ElementsJoin : "");
        out += names[i];
    }
    return out + Texts::ElementsEnd;
}

} // namespace Qiluan::UI
