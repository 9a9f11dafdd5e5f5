#!/usr/bin/env bash
# Installs everything VEKT needs to build, run and test on Debian 12. Run as root.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends \
  g++ clang-14 libclang-rt-14-dev cmake ninja-build pkg-config git ca-certificates \
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-declarative-dev libqt6opengl6-dev \
  qt6-charts-dev libqt6serialport6-dev qt6-multimedia-dev qt6-speech-dev qt6-speech-flite-plugin \
  libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri \
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev \
  libeigen3-dev libfftw3-dev libsndfile1-dev \
  libgtest-dev libgmock-dev googletest libbenchmark-dev \
  xvfb xauth fonts-dejavu-core gdal-bin openbox x11-utils xdotool \
  socat dosfstools mtools fdisk espeak-ng libpocketsphinx-dev pocketsphinx-en-us
