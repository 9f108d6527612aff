#include "ui/TangHudCodexText.h"

#include <vector>

namespace Qiluan::UI {

std::string GetArchHeritageLore(Core::ArchTheme theme) {
    switch (theme) {
    case Core::ArchTheme::HangingTemplePenglai:
        return "取意恒山悬空寺飞梁木栈与蓬莱青绿浮峰，凌空立柱承托高台。";
    case Core::ArchTheme::YingxianStarBronze:
        return "取意应县八角密檐木塔与盛唐青铜浑天星台，星枢转轴层叠交错。";
    case Core::ArchTheme::DunhuangLotusArch:
        return "取意敦煌第172窟水榭白玉拱桥与瑶池仙境，廊道灵门映影相生。";
    case Core::ArchTheme::GuanghanWhiteJade:
        return "取意广寒宫白玉琼楼与倒悬冰玉，空间四壁可随机关翻转颠倒。";
    default:
        return "取意大明宫三层汉白玉须弥座与鎏金盘龙宝阁，集绮鸾机关之大成。";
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
    const std::pair<bool, const char*> table[] = {{toggle, "阴阳离合印"}, {pulse, "天枢符印"},
                                                  {portal, "朱漆灵门"},   {noRide, "禁乘机关"},
                                                  {flip, "立体翻折桥阁"}, {interlock, "榫卯互锁"}};
    for (const auto& [present, name] : table) {
        if (present) {
            names.push_back(name);
        }
    }
    if (names.empty()) {
        return "本卷以基础青玉转轮与视错觉星桥为主，适合初试步法。";
    }
    std::string out = "本卷特色要素：";
    for (std::size_t i = 0; i < names.size(); ++i) {
        out += (i > 0 ? "、" : "");
        out += names[i];
    }
    return out + "。";
}

} // namespace Qiluan::UI
