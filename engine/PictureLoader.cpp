#include "engine/PictureLoader.h"

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Texture.h"

#include <algorithm>
#include <chrono>

namespace Qiluan::Engine {

PictureLoader::PictureLoader(const Resources& resources, const Log& log) : _resources(resources), _log(log) {}

PictureLoader::~PictureLoader() = default; // running decoders are waited for by their futures

PictureLoader::Entry* PictureLoader::Find(std::string_view path) {
    for (auto& entry : _entries) {
        if (entry->Path == path) {
            return entry.get();
        }
    }
    return nullptr;
}

PictureLoader::Entry& PictureLoader::Start(std::string_view path) {
    auto entry = std::make_unique<Entry>();
    entry->Path = std::string(path);
    // The file is looked up here: the resource roots belong to this thread.
    if (auto file = _resources.Find(path, Resources::PictureExtensions())) {
        entry->File = *file;
        entry->Pending = RunInBackground([file = *file] {
            Decoded out;
            out.Pixels = ReadImageFile(file, &out.Error, RowOrder::BottomUp);
            return out;
        });
    }
    _entries.push_back(std::move(entry));
    return *_entries.back();
}

void PictureLoader::Finish(Entry& entry) {
    Decoded decoded = entry.Pending.get();
    if (decoded.Pixels) {
        entry.Picture = Texture::FromDecodedFile(std::move(*decoded.Pixels), entry.File);
        if (!entry.Picture) {
            decoded.Error = "malformed pixels";
        }
    }
    if (!entry.Picture) {
        _log.Warning("[Engine] cannot use picture " + entry.File.string() + " (" + decoded.Error +
                     "); using the fallback");
        return;
    }
    entry.Picture->Name = entry.Path;
}

bool PictureLoader::IsFinished(Entry& entry) {
    if (!entry.Pending.valid()) {
        return true;
    }
    if (_waitForDecodes || !HasThreads ||
        entry.Pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        Finish(entry);
        return true;
    }
    return false;
}

std::optional<std::shared_ptr<Texture>> PictureLoader::Request(std::string_view path) {
    ReapAbandoned();
    Entry* entry = Find(path);
    if (entry == nullptr) {
        entry = &Start(path);
    }
    entry->LastUse = 2 * ++_useCounter;
    Trim(entry);
    if (!IsFinished(*entry)) {
        return std::nullopt;
    }
    return entry->Picture;
}

void PictureLoader::Prefetch(std::string_view path) {
    ReapAbandoned();
    if (_waitForDecodes || path.empty() || Find(path) != nullptr) {
        return;
    }
    Entry& entry = Start(path);
    // Asked for ahead, it ranks just below the picture in use and above every older one.
    entry.LastUse = _useCounter > 0 ? 2 * _useCounter - 1 : 0;
    Trim(&entry);
}

void PictureLoader::Release(std::string_view path) {
    const auto it = std::find_if(_entries.begin(), _entries.end(),
                                 [&](const auto& entry) { return entry->Path == path; });
    if (it == _entries.end()) {
        return;
    }
    if ((*it)->Pending.valid()) {
        _abandoned.push_back(std::move((*it)->Pending));
    }
    _entries.erase(it);
}

void PictureLoader::Trim(const Entry* keep) {
    while (_entries.size() > Capacity) {
        auto oldest = _entries.end();
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            if (it->get() != keep && (oldest == _entries.end() || (*it)->LastUse < (*oldest)->LastUse)) {
                oldest = it;
            }
        }
        if (oldest == _entries.end()) {
            return;
        }
        if ((*oldest)->Pending.valid()) {
            _abandoned.push_back(std::move((*oldest)->Pending));
        }
        _entries.erase(oldest);
    }
}

void PictureLoader::ReapAbandoned() {
    std::erase_if(_abandoned, [](std::future<Decoded>& f) {
        return !HasThreads || f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
}

} // namespace Qiluan::Engine
