/*
 * Switches the parts of one shop cell on and off and passes taps on its picture to the shop. The
 * shop clones a template cell, sets its Id, joins its event and then calls the setters; a part
 * that is not assigned is skipped and reads as not shown.
 */
#include "shop/polish_shop_machine_elem.h"

#include "platform/engine/scene/scene_object.h"

using platform::SceneObject;

namespace {

template <class T>
void ShowPart(T* part, bool show) {
    if (part) part->Object().SetActive(show);
}

template <class T>
bool PartShown(const T* part) {
    return part && part->Object().ActiveSelf();
}

}  // namespace

std::unique_ptr<platform::Component> PolishShopMachineElem::Clone() const {
    auto c = std::make_unique<PolishShopMachineElem>(*this);
    c->_onElemClick.Clear();  // the copy's listeners join it themselves
    return c;
}

// The member-wise copy made in Clone still points at the source cell's parts; without this step,
// changing the copy would change the source's look.
void PolishShopMachineElem::RemapReferences(const platform::CloneMap& map) {
    NonOpenedImage = map.MapComponent(NonOpenedImage);
    NonOpenedRandomImage = map.MapComponent(NonOpenedRandomImage);
    OpenedButton = map.MapComponent(OpenedButton);
    CheckedMachineFrameImage = map.MapComponent(CheckedMachineFrameImage);
}

void PolishShopMachineElem::OnStart() {
    // Id is read at the tap and not captured here, so the number the shop assigns after cloning is
    // the one reported.
    if (OpenedButton) OpenedButton->Clicked().Join([this] { _onElemClick.Raise(Id); });
}

void PolishShopMachineElem::SetOpenedButtonImage(std::shared_ptr<platform::Sprite> spriteToSet) {
    if (OpenedButton) {
        OpenedButton->Object().Show();
        if (auto* image = OpenedButton->Object().GetComponent<platform::UiImage>()) image->sprite = std::move(spriteToSet);
    }
    // Set even when the cell has no button, because the shop's draw goes by this flag and not by
    // the picture.
    IsOpened = true;
}

void PolishShopMachineElem::SetCheckedMachineFrameImageActive(bool isActive) { ShowPart(CheckedMachineFrameImage, isActive); }
void PolishShopMachineElem::SetNonOpenedRandomImageActive(bool isActive) { ShowPart(NonOpenedRandomImage, isActive); }
void PolishShopMachineElem::SetNonOpenedImageActive(bool isActive) { ShowPart(NonOpenedImage, isActive); }

bool PolishShopMachineElem::FrameShown() const { return PartShown(CheckedMachineFrameImage); }
bool PolishShopMachineElem::HighlightShown() const { return PartShown(NonOpenedRandomImage); }
