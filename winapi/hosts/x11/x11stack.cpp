// The X11 host's picture of the desktop's top-level windows: the root's
// children, bottom to top, with their places, kept from the root's
// SubstructureNotify events and from what we ask of our own windows. The pet
// probes four points around itself on every tick it walks; WindowAt answers
// the bare desktop and our own windows from here without a round trip.
// Start at LoadTopLevels, then TrackTopLevel and TopLevelAt; WaitEvent and
// TakeQueuedEvents (x11host.cpp) feed it the events.
#include "x11host.h"

#include <algorithm>

namespace winapi {

namespace {

// The structure events that the root reports about itself and its children.
Bool x11IsRootStructure(Display*, XEvent* e, XPointer arg) {
  const Window root = *reinterpret_cast<Window*>(arg);
  switch (e->type) {
    case CreateNotify: return e->xcreatewindow.parent == root;
    case DestroyNotify: return e->xdestroywindow.event == root;
    case MapNotify: return e->xmap.event == root;
    case UnmapNotify: return e->xunmap.event == root;
    case ReparentNotify: return e->xreparent.event == root;
    case ConfigureNotify: return e->xconfigure.event == root;
    case GravityNotify: return e->xgravity.event == root;
    case CirculateNotify: return e->xcirculate.event == root;
    default: return False;
  }
}

}  // namespace

// Called once the root reports its children's changes, so nothing that happens
// after the list is read goes unseen (an event for a change the list already
// shows is applied again, to the same effect).
void X11Host::LoadTopLevels() {
  tops_.clear();
  Window r, p, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy_, root_, &r, &p, &kids, &n)) return;
  for (unsigned i = 0; i < n; i++) {
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy_, kids[i], &a))
      tops_.push_back({kids[i], a.x, a.y, a.width, a.height, a.border_width,
                       a.map_state != IsUnmapped});
  }
  if (kids) XFree(kids);
}

X11TopLevel* X11Host::TopLevel(Window w) {
  auto it = std::find_if(tops_.begin(), tops_.end(),
                         [w](const X11TopLevel& t) { return t.xid == w; });
  return it == tops_.end() ? nullptr : &*it;
}

// Moves a window in the stacking order: to the top, to the bottom, or just
// above or below a sibling (left where it is when the sibling is unknown).
void X11Host::Restacked(Window w, StackPlace place, Window sibling) {
  auto find = [&](Window s) {
    return std::find_if(tops_.begin(), tops_.end(),
                        [s](const X11TopLevel& t) { return t.xid == s; });
  };
  auto it = find(w);
  if (it == tops_.end()) return;
  const bool relative = place == StackPlace::OverSibling || place == StackPlace::UnderSibling;
  if (relative && (sibling == w || find(sibling) == tops_.end())) return;
  X11TopLevel moved = *it;
  tops_.erase(it);
  switch (place) {
    case StackPlace::OnTop: tops_.push_back(moved); break;
    case StackPlace::AtBottom: tops_.insert(tops_.begin(), moved); break;
    case StackPlace::OverSibling: tops_.insert(find(sibling) + 1, moved); break;
    case StackPlace::UnderSibling: tops_.insert(find(sibling), moved); break;
  }
}

// Applies one event that the root reported; others are left alone.
void X11Host::TrackTopLevel(const XEvent& e) {
  Window root = root_;
  if (!x11IsRootStructure(dpy_, const_cast<XEvent*>(&e), reinterpret_cast<XPointer>(&root))) return;
  switch (e.type) {
    case CreateNotify: {
      const XCreateWindowEvent& c = e.xcreatewindow;
      if (!TopLevel(c.window))
        tops_.push_back({c.window, c.x, c.y, c.width, c.height, c.border_width, false});
      break;
    }
    case DestroyNotify:
      std::erase_if(tops_, [&](const X11TopLevel& t) { return t.xid == e.xdestroywindow.window; });
      break;
    case MapNotify:
      if (X11TopLevel* t = TopLevel(e.xmap.window)) t->mapped = true;
      break;
    case UnmapNotify:
      if (X11TopLevel* t = TopLevel(e.xunmap.window)) t->mapped = false;
      break;
    case ReparentNotify: {
      const XReparentEvent& r = e.xreparent;
      if (r.parent != root_) {  // taken into a window manager's frame
        std::erase_if(tops_, [&](const X11TopLevel& t) { return t.xid == r.window; });
      } else if (!TopLevel(r.window)) {  // given back to the root: rare, so ask
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy_, r.window, &a))
          tops_.push_back({r.window, a.x, a.y, a.width, a.height, a.border_width,
                           a.map_state != IsUnmapped});
      }
      break;
    }
    case ConfigureNotify: {
      const XConfigureEvent& c = e.xconfigure;
      if (c.window == root_) {  // the screen changed size (RandR)
        lastWidth_ = c.width;
        lastHeight_ = c.height;
        sizeKnown_ = true;
        MonitorsChanged();  // RandR tells of new monitors this way too
        break;
      }
      X11TopLevel* t = TopLevel(c.window);
      if (!t) break;
      *t = {c.window, c.x, c.y, c.width, c.height, c.border_width, t->mapped};
      Restacked(c.window, c.above ? StackPlace::OverSibling : StackPlace::AtBottom, c.above);
      break;
    }
    case GravityNotify:
      if (X11TopLevel* t = TopLevel(e.xgravity.window)) {
        t->x = e.xgravity.x;
        t->y = e.xgravity.y;
      }
      break;
    case CirculateNotify:
      Restacked(e.xcirculate.window,
                e.xcirculate.place == PlaceOnTop ? StackPlace::OnTop : StackPlace::AtBottom, 0);
      break;
  }
}

// The topmost window at a point by the list: ours, another client's (to be
// looked into by the caller: it may be a frame, or shaped), or none.
Window X11Host::TopLevelAt(int x, int y, bool& foreign) {
  foreign = false;
  for (auto it = tops_.rbegin(); it != tops_.rend(); ++it) {
    auto own = windows_.find(it->xid);
    if (own != windows_.end()) {  // what we asked for is the truth for our own
      const X11Window& w = own->second;
      if (w.visible && x >= w.x && x < w.x + w.w && y >= w.y && y < w.y + w.h) return it->xid;
      continue;
    }
    const int b = it->border;
    if (it->mapped && x >= it->x && x < it->x + it->w + 2 * b && y >= it->y &&
        y < it->y + it->h + 2 * b) {
      foreign = true;
      return it->xid;
    }
  }
  return 0;
}

}  // namespace winapi
