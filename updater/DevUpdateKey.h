#pragma once

namespace corvanth::updater {

// The public key the updater trusts when CORVANTH_UPDATE_KEY is not set: the
// development key of this build, generated into the build tree with its
// secret half, which never leaves the build tree.
extern const char DevUpdateKey[];

}  // namespace corvanth::updater
