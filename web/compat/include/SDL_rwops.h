// The browser build's stand-in for the part of SDL's RWops the engine reads files through: plain files
// of the page's file system (engine/web/WebRwops.cpp). Same names and meanings as SDL2's, nothing more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

using Sint64 = int64_t;
using Uint8 = uint8_t;

#define RW_SEEK_SET 0
#define RW_SEEK_CUR 1
#define RW_SEEK_END 2

struct SDL_RWops {
    std::FILE* File = nullptr;
};

// Null when the file cannot be opened.
SDL_RWops* SDL_RWFromFile(const char* file, const char* mode);
Sint64 SDL_RWsize(SDL_RWops* rw);                            // -1 when unknown
Sint64 SDL_RWseek(SDL_RWops* rw, Sint64 offset, int whence); // the new position, or -1
Sint64 SDL_RWtell(SDL_RWops* rw);
size_t SDL_RWread(SDL_RWops* rw, void* ptr, size_t size, size_t count); // whole objects read
int SDL_RWclose(SDL_RWops* rw);
