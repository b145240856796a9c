// The pace at which JavaScriptCore's allocator gives freed memory back to the system.
#pragma once

namespace bw::shell::gtk {

// JavaScriptCore's allocator (libpas) runs a scavenger thread that wakes ten times a second and
// gives back to the system every page that has been empty for 0.3 s. The pages' polls free and
// reuse about the same memory every second, so with those defaults most of it is given back and
// faulted in again within the second; each give-back is an madvise that makes every core running
// one of the process's threads flush its TLB. Paced, the scavenger wakes every 15 s and gives
// back whatever is empty then, so a stretch of churn costs one round; memory that stays free is
// still returned within 15 s, and WebKit's memory-pressure handling returns it at once.
//
// The knobs are the allocator's exported settings, set only for the JavaScriptCore series whose
// meaning of them was checked; elsewhere nothing changes. Returns whether they were set.
bool pace_js_allocator();

// Whether the JavaScriptCore loaded in this process is of the series checked (2.50): another may
// name or type the allocator's settings otherwise.
bool js_allocator_settings_checked();

}  // namespace bw::shell::gtk
