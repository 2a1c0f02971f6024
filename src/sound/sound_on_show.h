// Plays one effect each time its object comes into view: the chime when
// the polishing-finished effect shows, the thud when the failure screen
// does. The sound follows what the scene shows, so it needs no hook in the
// code that shows it.
#pragma once

#include <string>

#include "platform/engine/scene/component.h"

class SoundOnShow final : public platform::Component {
public:
    const char* TypeName() const override { return "SoundOnShow"; }
    void OnFrame() override;
    void OnDeactivate() override { _played = false; }

    std::string effect;
    float level = 1;

private:
    bool _played = false;
};
