#pragma once

class ByteBuffer;

// Cuts a complete HTTP/1.1 reply (status line, header lines, empty line,
// body) into its parts and appends the body to body, undoing chunked transfer
// coding when a header line reads "Transfer-Encoding: chunked" (in any letter
// case). The reply is changed in place: each header line's CR becomes a zero
// byte, and so does the CR of each chunk-size line.
//
// The reply comes from the network and is trusted in nothing: a reply without
// an empty line after its headers has no body (nothing is appended), a chunk
// that claims more bytes than arrived yields the bytes that did and ends the
// decoding, and bytes after the last chunk without a closing "0" line are
// dropped. Nothing outside the reply is ever read. The status code is not
// looked at.
void DecodeResponseBody(ByteBuffer& reply, ByteBuffer& body);

// The hexadecimal number formed by the hexadecimal digits of text, in order;
// every other character is skipped wherever it stands. A character counts as
// a digit when, with bit 0x20 set, it is one of "0123456789abcdef". 0 when
// there are none. Wraps silently past 32 bits, as a chunk size from a peer may
// be anything: callers bound it.
int HexToInt(const char* text);
