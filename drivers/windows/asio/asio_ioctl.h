// Control codes and records of the kernel driver's control device, as this driver
// sends them.
#pragma once

#include <windows.h>

#include <stdint.h>

enum : DWORD {
  IOCTL_KXWM_GET_CONTROLLER_NAME = 0x22203c,
  IOCTL_KXWM_GET_CAPS = 0x222040,
  IOCTL_KXWM_GET_PRESENT = 0x222044,
  IOCTL_KXWM_GET_SETTINGS = 0x2221e8,
  IOCTL_KXWM_GET_SAMPLE_RATE = 0x222050,
  IOCTL_KXWM_ASIO_ATTACH = 0x22211c,
  IOCTL_KXWM_ASIO_DETACH = 0x222120,
  IOCTL_KXWM_ASIO_STOP = 0x222124,
  IOCTL_KXWM_ASIO_GET_LATENCIES = 0x222128,
  IOCTL_KXWM_ASIO_GET_BUFFER_SIZE = 0x222130,
  IOCTL_KXWM_ASIO_GET_SAMPLE_BYTES = 0x222138,
  IOCTL_KXWM_ASIO_GET_POSITION = 0x22213c,
  IOCTL_KXWM_ASIO_MAP_BUFFER = 0x222142,
  IOCTL_KXWM_ASIO_OPEN_STREAM = 0x222150,
  IOCTL_KXWM_ASIO_CLOSE_STREAM = 0x222154,
  IOCTL_KXWM_ASIO_SYNC_TIME = 0x222158,
  IOCTL_KXWM_ASIO_SET_CLIENT_INFO = 0x22215c,
  IOCTL_KXWM_ASIO_CONFIRM_RATE = 0x2223e8,
};

#pragma pack(push, 4)
struct AsioControllerName {
  uint32_t reserved;
  uint32_t byteLength;
  uint16_t name[1024];
};
struct AsioTwoWords {
  uint32_t reserved;
  uint32_t value;
};
struct AsioRateConfirm {
  uint32_t reserved;
  uint32_t rate;
  uint32_t one;
};
struct AsioSettingsRecord {
  uint8_t bytes[328];
};
struct AsioKernelBufferSize {
  int32_t minSize;
  int32_t maxSize;
  int32_t preferredSize;
  int32_t granularity;
};
struct AsioAttachRecord {
  uint32_t reserved0;
  uint32_t reserved1;
  uint32_t isMaster;
  uint32_t reserved3;
  uint64_t eventHandle;
};
struct AsioDetachRecord {
  uint32_t reserved0;
  uint32_t isMaster;
  uint32_t reserved2;
};
struct AsioLatencyRecord {
  uint32_t reserved;
  int32_t inputLatency;
  int32_t outputLatency;
};
struct AsioPositionRecord {
  uint32_t reserved;
  uint32_t callerTimeMs;
  uint32_t switchTimeMs;
  uint32_t currentHalf;
};
struct AsioMapInput {
  uint32_t reserved0;
  uint32_t bufferFrames;
  uint32_t reserved2;
};
struct AsioStreamRecord {
  uint32_t reserved;
  uint32_t withFirst;
  uint64_t handle1;
  uint64_t token1;
  uint64_t handle2;
  uint64_t token2;
};
struct AsioClientInfo {
  uint32_t reserved;
  uint32_t clientCount;
  uint32_t sampleRate;
  uint32_t bufferFrames;
  AsioKernelBufferSize sizes;
};
#pragma pack(pop)

static_assert(sizeof(AsioControllerName) == 2056);
static_assert(sizeof(AsioAttachRecord) == 24);
static_assert(sizeof(AsioStreamRecord) == 40);
static_assert(sizeof(AsioClientInfo) == 32);
static_assert(sizeof(AsioSettingsRecord) == 328);
