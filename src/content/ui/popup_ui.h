// The rating popup's panels, built into a given full-screen object.
#pragma once

#include "platform/engine/scene/scene_object.h"
#include "screens/rating_popup_controller.h"

namespace content {

void BuildRatingPopup(platform::SceneObject& popup, RatingPopupController& rating);

}  // namespace content
