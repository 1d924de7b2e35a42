// Stand-ins for host slots whose subsystem the player does not have yet: each fails
// safely (false, a failure status or a null peer) and does nothing.
#pragma once

#include <cstdint>

#include "KXAPI/KXAPI.h"

namespace KXAPIHost::Unavailable {

// Status returned by the stand-ins of the network calls.
constexpr int kStatus = -1;

int ConnectServer(const char* host, const char* port, const char* caFile);
bool FindServers(const char* caFile, const char* reserved, char* out);
int SendPack(const char* text);
int ReceivePack(char* buffer, uint64_t size);
int PublishServer(const char* acceptAddress, const char* certificateChainFile, const char* privateKeyFile);
bool PublishRequest(const char* host, const char* port, const char* caFile, const char* expectedText);
void* Listen(int* status);
int SSend(void* peer, const char* text);

bool BindUIFunction(void* ctx, KXAPI_UICallback function, const char* elementId);
bool PlayVideo(void* ctx, const char* videoPath, const char* elementId);
bool SetText(void* ctx, const char* text, const char* elementId);
bool SetImage(void* ctx, const char* imagePath, const char* elementId);

}  // namespace KXAPIHost::Unavailable
