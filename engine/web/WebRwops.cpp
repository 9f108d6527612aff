// RWops over the page's file system (web/compat/include/SDL_rwops.h): the packed resources and the
// IndexedDB-backed saves folder are ordinary files there.
#include <SDL_rwops.h>

#include <new>

SDL_RWops* SDL_RWFromFile(const char* file, const char* mode) {
    std::FILE* f = std::fopen(file, mode);
    if (f == nullptr) {
        return nullptr;
    }
    SDL_RWops* rw = new (std::nothrow) SDL_RWops;
    if (rw == nullptr) {
        std::fclose(f);
        return nullptr;
    }
    rw->File = f;
    return rw;
}

Sint64 SDL_RWtell(SDL_RWops* rw) {
    return std::ftell(rw->File);
}

Sint64 SDL_RWseek(SDL_RWops* rw, Sint64 offset, int whence) {
    const int w = whence == RW_SEEK_SET ? SEEK_SET : whence == RW_SEEK_CUR ? SEEK_CUR : SEEK_END;
    if (std::fseek(rw->File, static_cast<long>(offset), w) != 0) {
        return -1;
    }
    return SDL_RWtell(rw);
}

Sint64 SDL_RWsize(SDL_RWops* rw) {
    const Sint64 here = SDL_RWtell(rw);
    if (here < 0 || std::fseek(rw->File, 0, SEEK_END) != 0) {
        return -1;
    }
    const Sint64 size = std::ftell(rw->File);
    std::fseek(rw->File, static_cast<long>(here), SEEK_SET);
    return size;
}

size_t SDL_RWread(SDL_RWops* rw, void* ptr, size_t size, size_t count) {
    return std::fread(ptr, size, count, rw->File);
}

int SDL_RWclose(SDL_RWops* rw) {
    const int result = std::fclose(rw->File);
    delete rw;
    return result == 0 ? 0 : -1;
}
