#pragma once
// Sending a tab's request: from the editor to a worker thread, and the outcome back to the tab.
#include <cstdint>

#include "http/transport.hpp"
#include "platform/xaml.hpp"

namespace larkspan::ui {

// Send button Click and Enter in the URL box.
void start_send(std::uint64_t tab_id);

// KeyDown of the URL box: Enter is handled (no line break, no default action) and sends.
void on_url_key_down(std::uint64_t tab_id, platform::KeyRoutedEventArgs& args);

// Cancel button Click: stops the tab's transfers; their outcome "cancelled" comes as any other.
void cancel_send(std::uint64_t tab_id);

// KeyDown that reached the page unhandled: Escape cancels while a send is in flight.
void on_page_key_down(std::uint64_t tab_id, platform::KeyRoutedEventArgs& args);

// Send or Cancel, by whether a transfer of the tab is still in flight: for workers that are not
// sends (reading a certificate) when they end.
void show_send_state(std::uint64_t tab_id);

// Runs on the UI thread inside the handler the worker posts; a closed tab drops the outcome.
void deliver_outcome(std::uint64_t tab_id, SendOutcome outcome);

} // namespace larkspan::ui
