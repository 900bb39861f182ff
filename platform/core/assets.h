// Named assets (sprites, clips, textures, materials...): scene files name
// them; the same name gives the same shared asset for the whole run.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

// Base of every asset kind.
struct AssetBase {
    std::string name;
    virtual ~AssetBase() = default;
};

namespace detail {
std::map<std::string, std::shared_ptr<AssetBase>, std::less<>>& assetTable(const char* kind);
}

// The asset of kind T with that name, created on first use.
template <class T>
std::shared_ptr<T> asset(std::string_view name) {
    auto& table = detail::assetTable(typeid(T).name());
    auto it = table.find(name);
    if (it != table.end()) return std::static_pointer_cast<T>(it->second);
    auto a = std::make_shared<T>();
    a->name = std::string(name);
    table.emplace(std::string(name), a);
    return a;
}

}  // namespace eng
