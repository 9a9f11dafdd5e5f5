# OpenCV core, imgproc and imgcodecs only. Debian's highgui is built against Qt 5 and must never
# be linked into this Qt 6 process, so we locate the three libraries directly.
find_path(VEKT_OPENCV_INCLUDE opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(VEKT_OPENCV_CORE opencv_core REQUIRED)
find_library(VEKT_OPENCV_IMGPROC opencv_imgproc REQUIRED)
find_library(VEKT_OPENCV_IMGCODECS opencv_imgcodecs REQUIRED)
add_library(vekt_opencv INTERFACE)
target_include_directories(vekt_opencv SYSTEM INTERFACE ${VEKT_OPENCV_INCLUDE})
target_link_libraries(vekt_opencv INTERFACE ${VEKT_OPENCV_IMGCODECS} ${VEKT_OPENCV_IMGPROC} ${VEKT_OPENCV_CORE})
