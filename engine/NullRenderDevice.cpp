#include "engine/Camera.h"
#include "engine/Overlay.h"
#include "engine/RenderDevice.h"
#include "engine/Scene.h"

namespace Qiluan::Engine {

namespace {

class NullRenderDevice final : public RenderDevice {
public:
    explicit NullRenderDevice(glm::ivec2 size) : _size(size) {}
    bool HasGpu() const override { return false; }
    void RenderFrame(Scene& scene, const OverlayBatch& overlay, const Time& /*time*/) override {
        _stats = {};
        _list.Clear();
        if (Camera* cam = scene.MainCamera()) {
            BuildRenderList(scene, *cam, _list);
        }
        _stats.DrawCalls = static_cast<int>(_list.Opaque.size() + _list.Transparent.size() +
                                            _list.SeeThrough.size() + overlay.Commands().size());
    }
    std::optional<Image> ReadFrame() override { return std::nullopt; }
    void Present() override {}
    glm::ivec2 DrawableSize() const override { return _size; }
    void Resize(glm::ivec2 size) override { _size = size; }

private:
    glm::ivec2 _size;
};

} // namespace

std::unique_ptr<RenderDevice> CreateNullRenderDevice(glm::ivec2 size) {
    return std::make_unique<NullRenderDevice>(size);
}

} // namespace Qiluan::Engine
