#pragma once

#include "platform/media/texture.h"
#include "platform/core/assets.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Surface properties shared by every renderer that uses it (a named asset):
// colours and vectors, floats and textures by property name. "_Color" is the
// main colour and "_MainTex" the main texture.
struct Material : AssetBase {
    Material();

    Color color() const { return getColor("_Color"); }
    void setColor(Color c) { setColor("_Color", c); }
    std::shared_ptr<Texture> mainTexture() const { return getTexture("_MainTex"); }
    void setMainTexture(std::shared_ptr<Texture> t) { setTexture("_MainTex", std::move(t)); }
    Vec2 mainTextureOffset() const { return getTextureOffset("_MainTex"); }
    void setMainTextureOffset(Vec2 o) { setTextureOffset("_MainTex", o); }
    Vec2 mainTextureScale() const { return getTextureScale("_MainTex"); }
    void setMainTextureScale(Vec2 s) { setTextureScale("_MainTex", s); }

    // Colours and vectors share one set of properties; a missing one reads (0, 0, 0, 0).
    void setColor(std::string_view property, Color c) { setVector(property, c); }
    Color getColor(std::string_view property) const { return getVector(property); }
    void setVector(std::string_view property, Vec4 v);
    Vec4 getVector(std::string_view property) const;
    // A missing float reads 0.
    void setFloat(std::string_view property, float f);
    float getFloat(std::string_view property) const;
    // A missing texture reads empty, with offset (0, 0) and scale (1, 1).
    void setTexture(std::string_view property, std::shared_ptr<Texture> t);
    std::shared_ptr<Texture> getTexture(std::string_view property) const;
    void setTextureOffset(std::string_view property, Vec2 o);
    Vec2 getTextureOffset(std::string_view property) const;
    void setTextureScale(std::string_view property, Vec2 s);
    Vec2 getTextureScale(std::string_view property) const;
    bool hasProperty(std::string_view property) const;

    // An instance made by a renderer names the shared material it was copied from.
    std::string instanceOf;

private:
    struct TextureSlot {
        std::shared_ptr<Texture> texture;
        Vec2 offset{0.f};
        Vec2 scale{1.f};
    };
    std::map<std::string, Vec4, std::less<>> vectors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, TextureSlot, std::less<>> textures_;
};

}  // namespace eng
