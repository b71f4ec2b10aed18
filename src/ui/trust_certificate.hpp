#pragma once
// Trusting a refused certificate from the response card: the offer under a send refused at the
// certificate check, the certificate read on a worker, a confirmation with what the user needs to
// decide, and the trust kept in settings.json for the host (its public key pinned).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/transport.hpp"
#include "platform/failure.hpp"
#include "platform/xaml.hpp"
#include "storage/settings.hpp"
#include "ui/request_page.hpp"

namespace larkspan::ui {

// The offer's bar, one fragment of the card's template; its elements are named Trust*.
[[nodiscard]] std::string trust_bar_markup();

// Finds the bar's elements below `card_root` and wires its buttons; called once per card.
[[nodiscard]] platform::Result<void> wire_trust_bar(RequestTab& tab, const platform::UIElement& card_root);

// Shows the offer under a send refused at the certificate check, hides it after any other outcome.
void show_trust_offer(RequestTab& tab, const std::optional<CertificateRefusal>& refusal);

// The offer's Click: reads the refused server's certificate on a worker, then opens the
// confirmation (or says why there is nothing to trust).
void offer_trust(std::uint64_t tab_id);

// The confirmation for a certificate read for the tab's refusal. Trust keeps exactly this
// certificate's pin and fingerprint, so what is trusted is what was shown; Cancel keeps nothing.
[[nodiscard]] platform::Result<platform::ContentDialog> open_trust_dialog(std::uint64_t tab_id,
                                                                          const PeerCertificate& peer);

// Why the checks refuse the certificate, one line each, in the user's language.
[[nodiscard]] std::vector<std::string> problem_lines(const PeerCertificate& peer);

// The Settings dialog's list of trusted certificates (host and fingerprint, each with Remove):
// the markup of its heading and empty list, its rows, and what is left of `trusted` when it saves.
[[nodiscard]] std::string trusted_list_markup();
[[nodiscard]] platform::Result<void> fill_trusted_list(const platform::ContentDialog& dialog,
                                                       const std::vector<TrustedCertificateSetting>& trusted);
[[nodiscard]] platform::Result<std::vector<TrustedCertificateSetting>>
kept_trusted_certificates(const platform::ContentDialog& dialog,
                          const std::vector<TrustedCertificateSetting>& trusted);

} // namespace larkspan::ui
