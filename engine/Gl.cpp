/*
 * Fills the table of GL function pointers through a lookup callback and adapts shader sources to
 * the kind of context in use. Load must succeed, with the context's lookup function, before any
 * pointer in the table is called. It leaves IsEs alone, so the flag has to be set separately
 * before AdaptSource is used on a desktop context.
 */
#include "engine/Gl.h"

namespace Qiluan::Engine {

bool Gl::Load(GetProc getProc, std::string* missing) {
    bool ok = true;
// Expands to one lookup per row: the Clear row becomes Clear =
// reinterpret_cast<PFNGLCLEARPROC>(getProc("glClear")) plus a null check. Testing ok keeps the
// first missing name from being overwritten by later ones. Loading goes on after a miss, so a
// false result can leave a partly filled table.
#define QILUAN_GL_LOAD(name, symbol, type)                                                                   \
    name = reinterpret_cast<type>(getProc(#symbol));                                                         \
    if (!name && ok) {                                                                                       \
        ok = false;                                                                                          \
        if (missing) {                                                                                       \
            *missing = #symbol;                                                                              \
        }                                                                                                    \
    }
    QILUAN_GL_FUNCTIONS(QILUAN_GL_LOAD)
#undef QILUAN_GL_LOAD
    return ok;
}

std::string Gl::AdaptSource(const std::string& source) const {
    if (IsEs) {
        return source;
    }
    const std::string es = "#version 300 es";
    std::string out = source;
    // Needs this exact spelling, and replaces just the first match; a source without it comes back
    // unchanged. No line is added or removed, so line numbers in compile errors still fit the
    // original file.
    if (const auto at = out.find(es); at != std::string::npos) {
        out.replace(at, es.size(), "#version 330 core");
    }
    return out;
}

} // namespace Qiluan::Engine
