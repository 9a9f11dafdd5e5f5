// The quaternion and rotation-matrix toolkit against Eigen on a table of random rotations:
// matrix of a quaternion, quaternion of a matrix, products, rotating a point, yaw/pitch/roll and
// slerp. Quaternions are x, y, z, w; matrices column-major (row r, column c at 4c + r).
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "channels/quaternion.h"
#include "channels/quaternion_orient.h"

namespace vekt {
namespace {

constexpr float tol = 2e-5f;

std::vector<Eigen::Quaternionf> random_rotations(int n) {
    std::mt19937 gen(20261214);
    std::normal_distribution<float> nd(0.0f, 1.0f);
    std::vector<Eigen::Quaternionf> out;
    // The identity, quarter turns and a half turn first: the branch edges of the conversions.
    out.emplace_back(1, 0, 0, 0);
    out.emplace_back(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitX()));
    out.emplace_back(Eigen::AngleAxisf(std::numbers::pi_v<float>, Eigen::Vector3f::UnitY()));
    out.emplace_back(Eigen::AngleAxisf(-std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitZ()));
    while (static_cast<int>(out.size()) < n) {
        Eigen::Quaternionf q(nd(gen), nd(gen), nd(gen), nd(gen));
        q.normalize();
        out.push_back(q);
    }
    return out;
}

Quat ours(const Eigen::Quaternionf& q) { return {q.x(), q.y(), q.z(), q.w()}; }

Mat4 matrix_of(const Eigen::Matrix3f& r) {
    Mat4 m = identity_mat4;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) m[static_cast<std::size_t>(4 * c + row)] = r(row, c);
    return m;
}

void expect_matrix(const Mat4& m, const Eigen::Matrix3f& r, const char* what) {
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m[static_cast<std::size_t>(4 * c + row)], r(row, c), tol) << what;
}

// Equal as rotations: q and -q are the same turn.
void expect_same_rotation(const Quat& a, const Eigen::Quaternionf& b, const char* what) {
    const float sign = a[0] * b.x() + a[1] * b.y() + a[2] * b.z() + a[3] * b.w() < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * a[0], b.x(), tol) << what;
    EXPECT_NEAR(sign * a[1], b.y(), tol) << what;
    EXPECT_NEAR(sign * a[2], b.z(), tol) << what;
    EXPECT_NEAR(sign * a[3], b.w(), tol) << what;
}

TEST(QuaternionToolkit, RoundTripsAndProductsAgreeWithEigen) {
    const auto table = random_rotations(200);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Eigen::Quaternionf& q = table[i];
        const Eigen::Quaternionf& p = table[(i * 7 + 3) % table.size()];
        const Eigen::Matrix3f R = q.toRotationMatrix();
        SCOPED_TRACE(i);

        Mat4 m = identity_mat4;
        quaternion(m, q.x(), q.y(), q.z(), q.w());
        expect_matrix(m, R, "quaternion");
        Mat4 full{};
        quat_4x4_from_1x4(ours(q), full);
        expect_matrix(full, R, "quat_4x4_from_1x4");
        EXPECT_EQ(full[15], 1.0f);
        for (int k : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(full[static_cast<std::size_t>(k)], 0.0f);

        Quat back{};
        quat_get1x4(matrix_of(R), back);
        expect_same_rotation(back, q, "quat_get1x4");

        // The direction-cosine matrix is the transposed (passive) rotation, row-major.
        std::array<float, 9> dcm{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) dcm[static_cast<std::size_t>(3 * r + c)] = R(c, r);
        expect_same_rotation(dcm2quat(dcm), q, "dcm2quat");

        Mat4 prod{};
        quat_multiply(prod, matrix_of(R), matrix_of(p.toRotationMatrix()));
        expect_matrix(prod, R * p.toRotationMatrix(), "quat_multiply");
        // quatnext reads its operands and writes its result row-major (entry 4r + c).
        Mat4 next = identity_mat4;
        quatnext(next, matrix_of(R.transpose()), matrix_of(p.toRotationMatrix().transpose()));
        expect_matrix(next, (R * p.toRotationMatrix()).transpose(), "quatnext");

        const Eigen::Vector3f v(0.3f, -1.2f, 2.5f);
        Vec3f out{};
        rotate_point_by_quat(ours(q), {v.x(), v.y(), v.z()}, out);
        const Eigen::Vector3f e = q * v;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[static_cast<std::size_t>(k)], e[k], 1e-4f);

        // Yaw, pitch, roll back to the same rotation (Z, then Y, then X).
        float roll = 0, pitch = 0, yaw = 0;
        quat_get_ypr(ours(q), roll, pitch, yaw);
        const Eigen::Quaternionf ypr = Eigen::AngleAxisf(yaw, Eigen::Vector3f::UnitZ()) *
                                       Eigen::AngleAxisf(pitch, Eigen::Vector3f::UnitY()) *
                                       Eigen::AngleAxisf(roll, Eigen::Vector3f::UnitX());
        if (std::fabs(std::fabs(pitch) - std::numbers::pi_v<float> / 2) > 0.01f) expect_same_rotation(ours(q), ypr, "ypr");
        Quat built{};
        quat_1x4_from_yaw_pitch_roll(yaw, pitch, roll, built);
        if (std::fabs(std::fabs(pitch) - std::numbers::pi_v<float> / 2) > 0.01f)
            expect_same_rotation(built, q, "quat_1x4_from_yaw_pitch_roll");

        // Slerp on the shorter arc (Eigen picks it; ours does not flip, so give it p on q's side).
        Eigen::Quaternionf ps = p;
        if (q.dot(ps) < 0) ps.coeffs() = -ps.coeffs();
        if (q.dot(ps) < 0.999f) {
            Quat s{};
            quat_slerp_1x4(ours(q), ours(ps), s, 0.3f);
            expect_same_rotation(s, q.slerp(0.3f, ps), "slerp");
        }
    }
}

TEST(QuaternionToolkit, EdgeCases) {
    float roll = 1, pitch = 1, yaw = 1;
    quat_get_ypr({0, 0, 0, 1}, roll, pitch, yaw);
    EXPECT_EQ(roll, 0.0f);
    EXPECT_EQ(pitch, 0.0f);
    EXPECT_EQ(yaw, 0.0f);
    // 2(wy - xz) = 1.2 saturates to a quarter turn.
    quat_get_ypr({0, 0.6f, 0, 1}, roll, pitch, yaw);
    EXPECT_FLOAT_EQ(pitch, std::numbers::pi_v<float> / 2);
    const Quat id = dcm2quat({1, 0, 0, 0, 1, 0, 0, 0, 1});
    EXPECT_EQ(id, (Quat{0, 0, 0, 1}));
    Quat s{};
    const Quat a{0.1f, 0.2f, 0.3f, 0.927362f};
    quat_slerp_1x4(a, a, s, 0.4f);
    EXPECT_EQ(s, a);
    const float h = std::sqrt(0.5f);
    quat_slerp_1x4({0, 0, 0, 1}, {0, 0, h, h}, s, 0.5f);
    const float e = std::sin(std::numbers::pi_v<float> / 8);
    EXPECT_NEAR(s[2], e, 1e-6f);
    EXPECT_NEAR(s[3], std::cos(std::numbers::pi_v<float> / 8), 1e-6f);
    Vec3f c{};
    _1x3_cross({1, 0, 0}, {0, 1, 0}, c);
    EXPECT_EQ(c, (Vec3f{0, 0, 1}));
    Vec3f n{3, 0, 4};
    _1x3_norm(n);
    EXPECT_FLOAT_EQ(n[0], 0.6f);
    EXPECT_FLOAT_EQ(n[2], 0.8f);
}

}  // namespace
}  // namespace vekt

namespace vekt {
namespace {

TEST(QuaternionToolkit, OrientationDifferenceSnapsNearQuarterTurns) {
    constexpr double rad = std::numbers::pi / 180.0;
    struct Case {
        double roll, pitch, yaw;            // the difference, degrees
        float want_roll, want_pitch, want_yaw;
        bool roll_flag, pitch_flag, yaw_flag;
    };
    const Case cases[] = {
        {87, -3, 120, 90, 0, 120, true, true, false},
        {-172, 5, 45, -180, 0, 45, true, true, false},
        {30, 40, -95, 30, 40, -90, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        Quat q{};
        quat_1x4_from_yaw_pitch_roll(c.yaw * rad, c.pitch * rad, c.roll * rad, q);
        Mat4 q1 = identity_mat4, q2{}, qdiff = identity_mat4, orientation{};
        quat_4x4_from_1x4(q, q2);
        Quat a{}, b{}, d{}, snapped{};
        float roll = 0, pitch = 0, yaw = 0;
        bool rf = true, pf = true, yf = true;
        // Without snapping: the angles as built, no flags.
        Mat4 q2_plain = q2;
        quat_diff(false, q1, q2_plain, a, b, d, qdiff, roll, pitch, yaw, rf, pf, yf, orientation, snapped);
        EXPECT_NEAR(roll, c.roll, 1e-3);
        EXPECT_NEAR(pitch, c.pitch, 1e-3);
        EXPECT_NEAR(yaw, c.yaw, 1e-3);
        EXPECT_FALSE(rf || pf || yf);
        quat_diff(true, q1, q2, a, b, d, qdiff, roll, pitch, yaw, rf, pf, yf, orientation, snapped);
        EXPECT_NEAR(roll, c.want_roll, 1e-3);
        EXPECT_NEAR(pitch, c.want_pitch, 1e-3);
        EXPECT_NEAR(yaw, c.want_yaw, 1e-3);
        EXPECT_EQ(rf, c.roll_flag);
        EXPECT_EQ(pf, c.pitch_flag);
        EXPECT_EQ(yf, c.yaw_flag);
        // From the identity the new orientation is the snapped rotation itself.
        Mat4 want{};
        Quat w{};
        quat_1x4_from_yaw_pitch_roll(c.want_yaw * rad, c.want_pitch * rad, c.want_roll * rad, w);
        quat_4x4_from_1x4(w, want);
        for (std::size_t k = 0; k < 16; ++k) EXPECT_NEAR(orientation[k], want[k], 1e-5) << k;
        EXPECT_EQ(q2, orientation);
    }
}

TEST(QuaternionToolkit, RotateToOrthoInterpolatesFromTheSourceMatrix) {
    Quat src{}, dst{}, mid{};
    Mat4 m{};
    quat_rotate_to_ortho(std::numbers::pi / 2, 0, 0, identity_mat4, src, dst, mid, m, 0.5f);
    EXPECT_EQ(src, (Quat{0, 0, 0, 1}));
    const float s = std::sin(std::numbers::pi_v<float> / 8), c = std::cos(std::numbers::pi_v<float> / 8);
    EXPECT_NEAR(mid[2], s, 1e-6f);
    EXPECT_NEAR(mid[3], c, 1e-6f);
    // 45 degrees about Z: X goes to (cos 45, sin 45).
    EXPECT_NEAR(m[0], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(m[1], std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(m[15], 1.0f);
}

}  // namespace
}  // namespace vekt
