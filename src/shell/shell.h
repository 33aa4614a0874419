#pragma once

class Registry;
class Navigator;
class Notices;

// What every screen reaches: the long-lived services and models, the window's stack of screens and
// the notices at the bottom of the window.
struct Shell {
    Registry& registry;
    Navigator& navigator;
    Notices& notices;
};
