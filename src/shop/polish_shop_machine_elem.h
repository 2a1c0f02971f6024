// One cell of the machine shop: the look of a machine not yet owned, the
// roulette's highlight, the owned machine's picture as a button, and the
// frame on the current machine. Which of the four parts show is decided by
// the shop; the cell only reports taps on its owned button.
#pragma once

#include <memory>

#include "platform/engine/event.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/ui/ui.h"
#include "platform/graphics/texture.h"

class PolishShopMachineElem final : public platform::Component {
public:
    const char* TypeName() const override { return "PolishShopMachineElem"; }
    std::unique_ptr<platform::Component> Clone() const override;
    void RemapReferences(const platform::CloneMap& map) override;
    void OnStart() override;

    // The cell's Id, at every tap of the owned button.
    platform::EventSink<int> OnElemClick() { return _onElemClick.Sink(); }

    int Id = 0;
    bool IsOpened = false;
    platform::UiImage* NonOpenedImage = nullptr;
    platform::UiImage* NonOpenedRandomImage = nullptr;  // the roulette's highlight
    platform::UiButton* OpenedButton = nullptr;         // carries the machine's picture
    platform::UiImage* CheckedMachineFrameImage = nullptr;

    void SetOpenedButtonImage(std::shared_ptr<platform::Sprite> spriteToSet);
    void SetCheckedMachineFrameImageActive(bool isActive);
    void SetNonOpenedRandomImageActive(bool isActive);
    void SetNonOpenedImageActive(bool isActive);
    int GetId() const { return Id; }
    void SetId(int id) { Id = id; }
    bool IsElemOpened() const { return IsOpened; }

    // For the look and for tests: whether a part is shown right now.
    bool FrameShown() const;
    bool HighlightShown() const;

private:
    platform::Event<int> _onElemClick;
};
