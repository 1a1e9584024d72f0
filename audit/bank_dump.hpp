#pragma once

#include "base/failure.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace vellicor {

// Decodes the bank files the image build writes into readable fields, and verifies what the
// bytes allow: the checksum, the record sizes, the records against the catalogue, the name
// addresses inside the file and the entry count against the entries.

struct Dump_Field {
    std::size_t Offset = 0; // from the start of the file
    std::string Name;       // "Ethernet IPv4 address", "listener 0 sentence"
    std::string Value;
};

struct Bank_Dump {
    int Bank = 0; // 1 parameter, 2 NMEA, 3 EtherCAT
    std::size_t Size = 0;
    std::vector<Dump_Field> Fields;
};

// The bank a file of these bytes is: 2048 bytes bank 1, 1536 bank 2, 18473 to 131072 (the
// build's buffer) bank 3; 0 for any other size.
int Recognise_Bank(std::span<const std::uint8_t> bytes);

// The initial value that type code `code` (1 to 8) stores in the 8 bytes `value` of an entry, as
// text ("-2", "4464", "1.5", "inf"); empty for the codes that store none.
std::string Init_Value_Text(std::uint8_t code, std::span<const std::uint8_t> value);

// Decodes `bytes` as bank `bank` (1 to 3; 0 recognises it by its size). Fails with
// Msg_Dump_Unknown_Bank + path when the size fits no bank, or with Msg_Dump_Damaged + path and
// the reason (the first check that fails) when the image is damaged.
Result<Bank_Dump> Dump_Bank(std::span<const std::uint8_t> bytes, int bank,
                            const std::filesystem::path& path);

// An entry's initial value as type code `code` stores it in the 8 bytes of `value`: "2.5" for a
// Float32, "-3" for an Int8; empty for code 0. Cannot fail.
std::string Init_Value_Text(std::uint8_t code, std::span<const std::uint8_t> value);

// One line per field ("0x0028  Ethernet IPv4 address: 192.168.0.10") after a title line.
std::string Dump_Text(const Bank_Dump& dump);

// {"bank": n, "size": n, "fields": [{"offset": n, "field": "...", "value": "..."}, ...]}
std::string Dump_Json(const Bank_Dump& dump);

} // namespace vellicor
