// Animation frames: one FrameNode per frame, and the ActionSlot that heads an
// action's list. Start with FrameNode; the loader (sprites/loader.cpp) builds the lists.
#pragma once
#include <windows.h>

// One animation frame. The frames of an action form a doubly linked list with
// null ends; its ActionSlot joins them into a ring for playback.
struct FrameNode {
  HBITMAP bitmap{};      // the frame's device-dependent bitmap; owned, deleted with the node
  FrameNode* next{};     // the following frame; null after the last
  FrameNode* previous{}; // the preceding frame; null before the first
};

// Head of one action's frames: next is the first frame, previous the last, and
// bitmap is never set. currentFrame points here right after an action switch, so
// the next step lands on the first frame (forward) or the last (backward).
struct ActionSlot : FrameNode {};
