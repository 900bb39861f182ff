// A bus's look in any scene: put a BusModel on a bus object and it builds the
// bus's body from its design (common/bus_design.h) under the object, with the
// shared materials that the customization screen changes, shows the saved
// paint, sticker and flag, and adds the Drivers and Flag components that show
// the chosen driver and hide the sticker and flag until they are bought.
//
//   { "name": "Bus", "components": [ { "type": "BusModel", "bus": -1 } ] }
//
// `bus` -1 follows the bus chosen in the garage (BusSelectionHandler.CheckTruck)
// when the object is created. docs/bus_models.md shows more.
#pragma once

#include "platform/core/registry.h"
#include "platform/media/render.h"

#include <memory>
#include <string>

class BusModel : public eng::Component {
    ENG_COMPONENT(BusModel)
public:
    int bus = -1;  // the bus index; -1: the chosen bus
    // The bus index the model was built for (-1 before it is built or when there is no such bus).
    int builtFor = -1;

    // The shared materials of bus n, made with the design's colours the first time they are asked for.
    static std::shared_ptr<eng::Material> bodyMaterial(int n);
    static std::shared_ptr<eng::Material> windowMaterial(int n);
    static std::shared_ptr<eng::Material> stickerMaterial(int n);
    static std::shared_ptr<eng::Material> flagMaterial(int n);
    static std::shared_ptr<eng::Material> fixedMaterial();
    // The picture of sticker k and the strip of every flag (texture names of the renderer's library).
    static std::string stickerTexture(int k);
    static constexpr const char* kFlagsTexture = "bus_flags";
    static constexpr int kStickers = 6;
    static constexpr int kFlags = 6;
    static constexpr int kDrivers = 4;
    // Mesh names.
    static std::string meshName(int n, const char* slot);
    static std::string driverMesh(int k);

    // Puts the saved paint, sticker and flag of bus n on its shared materials.
    static void applySaved(int n);

    // The body colour its bus shows now, as "#rrggbb" (read only: scene checks).
    std::string paint() const;

    void awake() override;

    static void bind(eng::ClassBuilder<BusModel>& b);

private:
    void refusePaint(std::string);
};
