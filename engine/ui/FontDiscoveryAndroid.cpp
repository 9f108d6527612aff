// Android: the system font list. Built on every platform, so the parser is tested where it is developed.
#include "engine/ui/FontDiscovery.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace Qiluan::Engine::UI {

namespace {

// ---- A small XML reader: elements, attributes, text; comments, declarations and CDATA skipped ----

struct XmlTag {
    std::string Name; // without '/'
    std::map<std::string, std::string> Attributes;
    bool Closing = false;     // </name>
    bool SelfClosing = false; // <name/>
};

class XmlReader {
public:
    explicit XmlReader(std::string_view text) : _text(text) {}

    // Reads the text up to the next tag into `text` and that tag into `tag`. False at the end, or on
    // malformed markup (then `Error()` says what).
    bool Next(std::string& text, XmlTag& tag) {
        text.clear();
        while (_pos < _text.size()) {
            const size_t lt = _text.find('<', _pos);
            text += Decode(_text.substr(_pos, (lt == std::string_view::npos ? _text.size() : lt) - _pos));
            if (lt == std::string_view::npos) {
                _pos = _text.size();
                return false;
            }
            _pos = lt;
            if (Skip("<!--", "-->") || Skip("<?", "?>") || Skip("<![CDATA[", "]]>") || Skip("<!", ">")) {
                if (!_error.empty()) {
                    return false;
                }
                continue;
            }
            return ReadTag(tag);
        }
        return false;
    }
    const std::string& Error() const { return _error; }

private:
    bool Skip(std::string_view open, std::string_view close) {
        if (_text.substr(_pos, open.size()) != open) {
            return false;
        }
        const size_t end = _text.find(close, _pos + open.size());
        if (end == std::string_view::npos) {
            _error = "unterminated " + std::string(open);
            _pos = _text.size();
            return true;
        }
        _pos = end + close.size();
        return true;
    }

    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool IsNameChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    void SkipSpace() {
        while (_pos < _text.size() && IsSpace(_text[_pos])) {
            ++_pos;
        }
    }

    std::string ReadName() {
        const size_t start = _pos;
        while (_pos < _text.size() && IsNameChar(_text[_pos])) {
            ++_pos;
        }
        return std::string(_text.substr(start, _pos - start));
    }

    bool Fail(std::string message) {
        _error = std::move(message) + " at byte " + std::to_string(_pos);
        _pos = _text.size();
        return false;
    }

    bool ReadTag(XmlTag& tag) {
        tag = {};
        ++_pos; // '<'
        if (_pos < _text.size() && _text[_pos] == '/') {
            tag.Closing = true;
            ++_pos;
        }
        tag.Name = ReadName();
        if (tag.Name.empty()) {
            return Fail("tag without a name");
        }
        for (;;) {
            SkipSpace();
            if (_pos >= _text.size()) {
                return Fail("unterminated tag <" + tag.Name);
            }
            const char c = _text[_pos];
            if (c == '>') {
                ++_pos;
                return true;
            }
            if (c == '/' && _pos + 1 < _text.size() && _text[_pos + 1] == '>') {
                tag.SelfClosing = true;
                _pos += 2;
                return true;
            }
            std::string key = ReadName();
            if (key.empty()) {
                return Fail("unexpected '" + std::string(1, c) + "' in <" + tag.Name);
            }
            SkipSpace();
            if (_pos >= _text.size() || _text[_pos] != '=') {
                return Fail("attribute " + key + " without a value");
            }
            ++_pos;
            SkipSpace();
            if (_pos >= _text.size() || (_text[_pos] != '"' && _text[_pos] != '\'')) {
                return Fail("attribute " + key + " value not quoted");
            }
            const char quote = _text[_pos++];
            const size_t end = _text.find(quote, _pos);
            if (end == std::string_view::npos) {
                return Fail("unterminated value of " + key);
            }
            tag.Attributes[key] = Decode(_text.substr(_pos, end - _pos));
            _pos = end + 1;
        }
    }

    static std::string Decode(std::string_view s) {
        std::string out;
        out.reserve(s.size());
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] != '&') {
                out += s[i];
                continue;
            }
            static const std::pair<std::string_view, char> entities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool known = false;
            for (const auto& [name, c] : entities) {
                if (s.substr(i, name.size()) == name) {
                    out += c;
                    i += name.size() - 1;
                    known = true;
                    break;
                }
            }
            if (!known) {
                out += '&';
            }
        }
        return out;
    }

    std::string_view _text;
    size_t _pos = 0;
    std::string _error;
};

std::string Trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) {
        ++a;
    }
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) {
        --b;
    }
    return std::string(s.substr(a, b - a));
}

int ToInt(const std::map<std::string, std::string>& attributes, const std::string& key, int fallback) {
    const auto it = attributes.find(key);
    if (it == attributes.end()) {
        return fallback;
    }
    char* end = nullptr;
    const long v = std::strtol(it->second.c_str(), &end, 10);
    return end != it->second.c_str() && *end == '\0' && v >= 0 && v <= 100000 ? static_cast<int>(v)
                                                                              : fallback;
}

std::string Attribute(const std::map<std::string, std::string>& attributes, const std::string& key) {
    const auto it = attributes.find(key);
    return it == attributes.end() ? std::string() : it->second;
}

} // namespace

SystemFontList ParseAndroidFontsXml(std::string_view xml) {
    SystemFontList list;
    XmlReader reader(xml);
    std::string text;
    XmlTag tag;
    bool inFamily = false;
    bool inFont = false;
    std::string fontFile; // text of the current <font>, which ends at its first child (<axis>)
    SystemFontFile font;
    bool sawFamilySet = false;
    while (reader.Next(text, tag)) {
        if (inFont && fontFile.empty()) {
            fontFile = Trim(text);
        }
        if (tag.Name == "familyset") {
            sawFamilySet = sawFamilySet || !tag.Closing;
        } else if (tag.Name == "family") {
            if (tag.Closing) {
                inFamily = false;
            } else {
                list.Families.push_back(
                    {Attribute(tag.Attributes, "name"), Attribute(tag.Attributes, "lang"), {}});
                inFamily = !tag.SelfClosing;
            }
        } else if (tag.Name == "font" && inFamily) {
            if (!tag.Closing) {
                font = {};
                font.Index = ToInt(tag.Attributes, "index", 0);
                font.Weight = ToInt(tag.Attributes, "weight", 400);
                font.Italic = Attribute(tag.Attributes, "style") == "italic";
                font.FallbackFor = Attribute(tag.Attributes, "fallbackFor");
                fontFile.clear();
                inFont = !tag.SelfClosing;
            } else if (inFont) {
                inFont = false;
                if (!fontFile.empty()) {
                    font.File = fontFile;
                    list.Families.back().Fonts.push_back(font);
                }
            }
        } else if (tag.Name == "alias" && !tag.Closing) {
            const std::string name = Attribute(tag.Attributes, "name");
            const std::string to = Attribute(tag.Attributes, "to");
            if (!name.empty() && !to.empty()) {
                list.Aliases.push_back({name, to});
            }
        }
    }
    list.Error = reader.Error();
    if (list.Error.empty() && !sawFamilySet) {
        list.Error = "no <familyset>";
    }
    return list;
}

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string Squeezed(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c != ' ' && c != '-' && c != '_') {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

// "NotoSerifCJK-Regular.ttc" -> "notoserifcjk"
std::string FileStem(std::string_view file) {
    const size_t slash = file.find_last_of('/');
    if (slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    const size_t cut = file.find_first_of("-.");
    return Squeezed(file.substr(0, cut));
}

// The language of a family name's region tag: "Noto Sans CJK SC" -> zh-Hans.
std::string RegionLanguage(const std::string& family) {
    static const std::pair<const char*, const char*> regions[] = {{" sc", "zh-hans"}, {" cn", "zh-hans"},
                                                                  {" tc", "zh-hant"}, {" hk", "zh-hant-hk"},
                                                                  {" jp", "ja"},      {" kr", "ko"}};
    const std::string lower = Lower(family);
    for (const auto& [suffix, lang] : regions) {
        const std::string_view s(suffix);
        if (lower.size() > s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0) {
            return lang;
        }
    }
    return {};
}

bool LangHas(const std::string& langs, const std::string& wanted) {
    // lang="zh-Hans" or several, separated by spaces or commas ("zh-Hant,zh-Bopo").
    std::string list = Lower(langs);
    std::replace(list.begin(), list.end(), ',', ' ');
    std::istringstream words(list);
    std::string w;
    while (words >> w) {
        if (w == wanted || w.rfind(wanted + "-", 0) == 0) {
            return true;
        }
    }
    return false;
}

// CJK files Android has shipped, newest first, for phones whose font list is missing or unreadable.
const std::pair<const char*, int> KnownChineseFiles[] = {
    {"NotoSansCJK-Regular.ttc", 2}, // Simplified Chinese is face 2 of the collection
    {"NotoSerifCJK-Regular.ttc", 2},  {"NotoSansSC-Regular.otf", 0}, {"NotoSansHans-Regular.otf", 0},
    {"DroidSansFallbackFull.ttf", 0}, {"DroidSansFallback.ttf", 0},
};

class AndroidFontDiscovery final : public FontDiscovery {
public:
    AndroidFontDiscovery(std::filesystem::path fontsXml, std::filesystem::path fontDir)
        : _xmlPath(std::move(fontsXml)), _fontDir(std::move(fontDir)) {
        std::ifstream in(_xmlPath, std::ios::binary);
        if (!in) {
            _problem = "cannot read " + _xmlPath.string();
            return;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        _list = ParseAndroidFontsXml(ss.str());
        if (!_list.Error.empty()) {
            _problem = _xmlPath.string() + ": " + _list.Error;
        }
    }

    std::vector<FontFaceLocation> FacesOfFamily(const std::string& family) const override {
        std::string wanted = Lower(family);
        for (const auto& alias : _list.Aliases) {
            if (Lower(alias.Name) == wanted) {
                wanted = Lower(alias.To);
                break;
            }
        }
        std::vector<Ranked> ranked;
        for (const auto& f : _list.Families) {
            if (!f.Name.empty() && Lower(f.Name) == wanted) {
                for (const auto& font : f.Fonts) {
                    ranked.push_back({Score(font), Location(family, font)});
                }
            }
        }
        if (ranked.empty()) {
            // Fallback families have no name: match the file name. "Noto Serif CJK SC" takes only the
            // Simplified Chinese entries of NotoSerifCJK-*.ttc (the face index differs per language);
            // without a region tag the Simplified Chinese entry comes first.
            const std::string squeezed = Squeezed(family);
            const std::string region = RegionLanguage(family);
            for (const auto& f : _list.Families) {
                for (const auto& font : f.Fonts) {
                    const std::string stem = FileStem(font.File);
                    const bool exact = stem == squeezed;
                    const bool regional = !region.empty() && squeezed.size() > stem.size() &&
                                          squeezed.size() - stem.size() <= 2 &&
                                          squeezed.compare(0, stem.size(), stem) == 0 &&
                                          LangHas(f.Lang, region);
                    if (!exact && !regional) {
                        continue;
                    }
                    const int penalty = regional || LangHas(f.Lang, "zh-hans") ? 0 : 20000;
                    ranked.push_back({Score(font) + penalty, Location(family, font)});
                }
            }
        }
        return Sorted(std::move(ranked));
    }

    std::vector<FontFaceLocation> GenericFamilyFaces(const std::string& generic) const override {
        // Android draws Chinese under "serif" with the zh-Hans entry marked fallbackFor="serif", and under
        // every other generic name with the plain zh-Hans entry.
        const bool serif = Lower(generic) == "serif";
        std::vector<Ranked> ranked;
        for (const auto& f : _list.Families) {
            if (f.Name.empty() && LangHas(f.Lang, "zh-hans")) {
                for (const auto& font : f.Fonts) {
                    const bool serifFace = font.FallbackFor == "serif";
                    ranked.push_back({Score(font) + (serifFace == serif ? 0 : 10000),
                                      Location(FileStem(font.File), font)});
                }
            }
        }
        return Sorted(std::move(ranked));
    }

    std::vector<FontFaceLocation> DefaultChineseFaces() const override {
        std::vector<Ranked> ranked;
        const char* langs[] = {"zh-hans", "zh-hant", "ja", "ko"};
        for (int order = 0; order < 4; ++order) {
            for (const auto& f : _list.Families) {
                if (f.Name.empty() && LangHas(f.Lang, langs[order])) {
                    for (const auto& font : f.Fonts) {
                        if (font.FallbackFor.empty()) { // the sans face, what the system draws Chinese with
                            ranked.push_back(
                                {order * 100000 + Score(font), Location(FileStem(font.File), font)});
                        }
                    }
                }
            }
        }
        int order = 10;
        for (const auto& [file, index] : KnownChineseFiles) {
            std::error_code ec;
            if (std::filesystem::is_regular_file(_fontDir / file, ec)) {
                ranked.push_back(
                    {order++ * 100000, FontFaceLocation{file, (_fontDir / file).string(), index}});
            }
        }
        return Sorted(std::move(ranked));
    }

    std::string Describe() const override {
        return "Android font list " + _xmlPath.string() + (_problem.empty() ? "" : " (" + _problem + ")");
    }

private:
    struct Ranked {
        int Score;
        FontFaceLocation Where;
    };

    static int Score(const SystemFontFile& font) {
        return std::abs(font.Weight - 400) + (font.Italic ? 1000 : 0);
    }

    FontFaceLocation Location(const std::string& family, const SystemFontFile& font) const {
        const std::filesystem::path file(font.File);
        return {family, (file.is_absolute() ? file : _fontDir / file).string(), font.Index};
    }

    static std::vector<FontFaceLocation> Sorted(std::vector<Ranked> ranked) {
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const Ranked& a, const Ranked& b) { return a.Score < b.Score; });
        std::vector<FontFaceLocation> out;
        for (auto& r : ranked) {
            out.push_back(std::move(r.Where));
        }
        return out;
    }

    std::filesystem::path _xmlPath;
    std::filesystem::path _fontDir;
    SystemFontList _list;
    std::string _problem;
};

} // namespace

std::unique_ptr<FontDiscovery> MakeAndroidFontDiscovery(std::filesystem::path fontsXml,
                                                        std::filesystem::path fontDir) {
    return std::make_unique<AndroidFontDiscovery>(std::move(fontsXml), std::move(fontDir));
}

#ifdef __ANDROID__
std::unique_ptr<FontDiscovery> MakeSystemFontDiscovery() {
    return MakeAndroidFontDiscovery();
}
#endif

} // namespace Qiluan::Engine::UI
