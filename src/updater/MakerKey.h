#pragma once

// The maker's public key for update signatures (Ed25519, base64). Its secret half is kept off the
// repository, on the maker's machine; releases are signed with "morvask-cli sign-update".
inline constexpr char kMakerPublicKey[] = "8mKvH+roMxKbhZpVeNK8XhAk3u3EKj1GWR7FIUL5ncI=";
