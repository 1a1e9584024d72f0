#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vellicor {

// One piece of a user message: a text of the string table by index, or a literal text
// (a path, a row number, a parser's description). Pieces are joined without separators.
struct Message_Piece {
    int text_index = -1; // -1: the piece is `literal`
    std::string literal;
    friend bool operator==(const Message_Piece&, const Message_Piece&) = default;
};

// A failure that the core hands to its caller; the caller composes it in the user's language.
struct Failure {
    std::vector<Message_Piece> pieces;

    Failure& text(int index) {
        pieces.push_back({index, {}});
        return *this;
    }
    Failure& literal(std::string piece) {
        pieces.push_back({-1, std::move(piece)});
        return *this;
    }
    // Appends the pieces of `other`, so that one message can carry another.
    Failure& append(const Failure& other) {
        pieces.insert(pieces.end(), other.pieces.begin(), other.pieces.end());
        return *this;
    }
    static Failure Text(int index) { return Failure{}.text(index); }
    static Failure Literal(std::string piece) { return Failure{}.literal(std::move(piece)); }
    // The same pieces: the same message in every language.
    friend bool operator==(const Failure&, const Failure&) = default;
};

// A value or the failure that prevented it.
template <class T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Failure failure) : state_(std::move(failure)) {}

    explicit operator bool() const { return ok(); }
    bool ok() const { return std::holds_alternative<T>(state_); }
    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    const Failure& error() const { return std::get<Failure>(state_); }

private:
    std::variant<T, Failure> state_;
};

// The outcome of an operation that yields nothing but may fail.
class Status {
public:
    Status() = default;
    Status(Failure failure) : failure_(std::move(failure)), failed_(true) {}

    explicit operator bool() const { return !failed_; }
    bool ok() const { return !failed_; }
    const Failure& error() const { return failure_; }

private:
    Failure failure_;
    bool failed_ = false;
};

} // namespace vellicor
