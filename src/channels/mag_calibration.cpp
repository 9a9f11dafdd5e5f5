/*
 * Computes hard-iron offsets, fits and applies the ellipsoid correction, and reads and writes
 * centroid text. fit_ellipsoid and ellipsoid_from_parameters both produce an EllipsoidCorrection,
 * which apply_ellipsoid uses for one point and ellipsoid_correct_split for every sample of the
 * split. ellipsoid_frame and ellipsoid_axes convert the axes to a direction with an angle and
 * back, sharing onto_y so that the two agree. The centroid functions turn normalised samples into
 * a Centroid and move Centroids to and from CSV text. No state is kept between calls, and failures
 * come back through valid, ok, error or a false result.
 */
#include "channels/mag_calibration.h"

#include <Eigen/Dense>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "channels/fixed_point.h"

namespace vekt {

std::array<std::int32_t, 3> extremes_midpoint(const ChannelStore& store, int first,
                                              std::span<const std::pair<std::int64_t, std::int64_t>> ranges) {
    std::array<std::int32_t, 3> out{};
    for (int a = 0; a < 3; ++a) {
        const std::int32_t* c = store.channel(first + a);
        // Held in 64 bits because the span between two 32-bit counts can exceed 32 bits.
        // Overlapping ranges do not matter, as a sample seen twice moves neither extreme. A lowest
        // count of -300 and a highest of 501 give 801 x 0.5 - 300 = 100.5, stored as 100.
        std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = std::numeric_limits<std::int64_t>::min();
        for (const auto& [from0, to0] : ranges) {
            const std::int64_t from = std::max<std::int64_t>(from0, 0), to = std::min<std::int64_t>(to0, store.target_events);
            for (std::int64_t i = from; i < to; ++i) {
                lo = std::min<std::int64_t>(lo, c[i]);
                hi = std::max<std::int64_t>(hi, c[i]);
            }
        }
        // Both are still at their starting values, so no sample was in range. The axis keeps 0,
        // and hi - lo, which would overflow here, is not computed.
        if (lo > hi) continue;
        out[static_cast<std::size_t>(a)] = to_channel(static_cast<double>(hi - lo) * 0.5 + static_cast<double>(lo));
    }
    return out;
}

std::array<std::int32_t, 3> extremes_midpoint(const ChannelStore& store, int first, std::int64_t from, std::int64_t to) {
    const std::pair<std::int64_t, std::int64_t> r{from, to};
    return extremes_midpoint(store, first, std::span(&r, 1));
}

// Solves for nine quadric coefficients in shifted and scaled coordinates, reads the centre and the
// semi-axes off the resulting matrix, and returns to the caller's unit only at the end. Each early
// return hands back e with valid still false and sets error; on success error is left as the
// caller passed it.
EllipsoidCorrection fit_ellipsoid(std::span<const std::array<double, 3>> points, std::string& error) {
    EllipsoidCorrection e;
    if (points.size() < 9) {
        error = "at least 9 points are needed for an ellipsoid";
        return e;
    }
    // Scale to about unit size so the normal equations stay well conditioned.
    Eigen::Vector3d mean = Eigen::Vector3d::Zero();
    for (const auto& p : points) mean += Eigen::Vector3d(p[0], p[1], p[2]);
    mean /= static_cast<double>(points.size());
    double s = 0;
    for (const auto& p : points) s = std::max(s, (Eigen::Vector3d(p[0], p[1], p[2]) - mean).cwiseAbs().maxCoeff());
    // Zero means that all points coincide, and s divides every coordinate below.
    if (!(s > 0)) {
        error = "the points do not spread in space";
        return e;
    }
    // a x^2 + b y^2 + c z^2 + 2d xy + 2e xz + 2f yz + 2g x + 2h y + 2i z = 1
    // Normal equations, summed point by point: a split of millions of samples needs no big matrix.
    Eigen::Matrix<double, 9, 9> DtD = Eigen::Matrix<double, 9, 9>::Zero();
    Eigen::Matrix<double, 9, 1> Dt1 = Eigen::Matrix<double, 9, 1>::Zero();
    for (const auto& p : points) {
        const double x = (p[0] - mean.x()) / s, y = (p[1] - mean.y()) / s, z = (p[2] - mean.z()) / s;
        Eigen::Matrix<double, 9, 1> row;
        row << x * x, y * y, z * z, 2 * x * y, 2 * x * z, 2 * y * z, 2 * x, 2 * y, 2 * z;
        // Only the lower triangle is summed. It is mirrored into full before the solve, because
        // the QR decomposition reads the whole matrix.
        DtD.selfadjointView<Eigen::Lower>().rankUpdate(row);
        Dt1 += row;
    }
    const Eigen::Matrix<double, 9, 9> full = DtD.selfadjointView<Eigen::Lower>();
    const Eigen::Matrix<double, 9, 1> v = full.colPivHouseholderQr().solve(Dt1);
    if (!v.allFinite() || (full * v - Dt1).norm() > 1e-6 * (Dt1.norm() + 1)) {
        error = "the points do not define an ellipsoid";
        return e;
    }
    Eigen::Matrix4d A;
    // The quadric as a symmetric 4 x 4 matrix: (x, y, z, 1) A (x, y, z, 1)^T = 0 on the surface.
    // The factors of 2 in row let each mixed and linear coefficient stand here twice without being
    // halved.
    A << v(0), v(3), v(4), v(6), v(3), v(1), v(5), v(7), v(4), v(5), v(2), v(8), v(6), v(7), v(8), -1;
    const Eigen::Matrix3d A3 = A.topLeftCorner<3, 3>();
    if (!A3.allFinite() || std::fabs(A3.determinant()) < 1e-12) {
        error = "the points do not define an ellipsoid";
        return e;
    }
    // The gradient of the quadric vanishes at the centre, which gives A3 centre = -(g, h, i). The
    // determinant test above keeps the inverse defined.
    const Eigen::Vector3d centre = -A3.inverse() * Eigen::Vector3d(v(6), v(7), v(8));
    Eigen::Matrix4d T = Eigen::Matrix4d::Identity();
    T.block<1, 3>(3, 0) = centre.transpose();
    const Eigen::Matrix4d R = T * A * T.transpose();
    // With the origin at the centre the linear terms are gone, and dividing by -R(3, 3) brings the
    // surface to p^T M p = 1. Each eigenvalue of M is then 1 / radius^2: 0.25 means a semi-axis of
    // 2 scaled units, which is 2 s in the caller's unit.
    const Eigen::Matrix3d M = R.topLeftCorner<3, 3>() / -R(3, 3);
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> eig(M);
    // A zero or negative eigenvalue belongs to an open surface such as a cylinder or a
    // hyperboloid, which has no finite semi-axis in that direction.
    if (eig.info() != Eigen::Success || (eig.eigenvalues().array() <= 0).any() || !eig.eigenvalues().allFinite()) {
        error = "the points do not define an ellipsoid";
        return e;
    }
    const Eigen::Vector3d lambda = eig.eigenvalues();
    const Eigen::Vector3d radii = lambda.cwiseSqrt().cwiseInverse() * s;
    const double r = std::cbrt(radii(0) * radii(1) * radii(2));
    // W maps the ellipsoid onto the sphere of radius r: V diag(r / radius_k) V^T.
    const Eigen::Matrix3d V = eig.eigenvectors();
    Eigen::Vector3d scale;
    // Long axes shrink and short ones grow. Radii of 4, 2 and 1 give r = 2 and factors of 0.5, 1
    // and 2, whose product is 1, so the volume is kept.
    for (int k = 0; k < 3; ++k) scale(k) = r / radii(k);
    const Eigen::Matrix3d W = V * scale.asDiagonal() * V.transpose();
    const Eigen::Vector3d c = centre * s + mean;
    if (!W.allFinite() || !c.allFinite() || !(r > 0)) {
        error = "the points do not define an ellipsoid";
        return e;
    }
    for (int i = 0; i < 3; ++i) {
        e.centre[static_cast<std::size_t>(i)] = c(i);
        e.radii[static_cast<std::size_t>(i)] = radii(i);
        for (int j = 0; j < 3; ++j) {
            e.W[static_cast<std::size_t>(3 * i + j)] = W(i, j);
            // Eigen holds eigenvector k in column k of V, while axes wants it in entries 3k .. 3k
            // + 2, hence the swapped indices.
            e.axes[static_cast<std::size_t>(3 * i + j)] = V(j, i);
        }
    }
    e.radius = r;
    e.valid = true;
    return e;
}

// The fields are assigned only after the inputs and W have passed, so an early return gives a
// default, invalid correction. The axes are used as given, without normalising: they must be of
// unit length and at right angles for W to be a pure stretch along them.
EllipsoidCorrection ellipsoid_from_parameters(const std::array<double, 3>& centre, const std::array<double, 3>& radii,
                                              const std::array<double, 9>& axes) {
    EllipsoidCorrection e;
    for (std::size_t k = 0; k < 3; ++k)
        if (!std::isfinite(centre[k]) || !std::isfinite(radii[k]) || !(radii[k] > 0)) return e;
    for (double a : axes)
        if (!std::isfinite(a)) return e;
    const double r = std::cbrt(radii[0] * radii[1] * radii[2]);
    // W = sum over the axes of (r / radius_k) u_k u_k^T.
    std::array<double, 9> W{};
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j) W[3 * i + j] += r / radii[k] * axes[3 * k + i] * axes[3 * k + j];
    for (double w : W)
        if (!std::isfinite(w)) return e;
    e.centre = centre;
    e.radii = radii;
    e.axes = axes;
    e.W = W;
    e.radius = r;
    // The product of very small radii can underflow: three of 1e-200 give r = 0 and a finite W of
    // zeros, which only this test turns down.
    e.valid = r > 0 && std::isfinite(r);
    return e;
}

namespace {

using Mat3 = std::array<std::array<double, 3>, 3>;

// On a column vector the product acts as b first and then a, so the order of the arguments matters
// to the callers.
Mat3 multiply(const Mat3& a, const Mat3& b) {
    Mat3 out{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t k = 0; k < 3; ++k) out[i][j] += a[i][k] * b[k][j];
    return out;
}

// Rx(a2) Rz(a1) of a direction: the rotation that turns it onto +Y (for x >= 0).
Mat3 onto_y(const std::array<double, 3>& m) {
    const double rho = std::hypot(m[0], m[1]);
    // acos yields only 0 .. pi, which is why the direction needs x >= 0. For (1, 0, 0) the angle
    // is pi / 2 and Rz carries the vector to (0, 1, 0). A direction along Z has rho = 0 and needs
    // no turn about Z.
    const double a1 = rho > 0 ? std::acos(std::clamp(m[1] / rho, -1.0, 1.0)) : 0.0;
    const double len = std::hypot(m[0], m[1], m[2]);
    // The clamp stops a quotient rounded just past 1 from giving NaN. The direction must not have
    // zero length, since len divides here.
    const double a2 = -std::asin(std::clamp(m[2] / len, -1.0, 1.0));
    const double c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
    const Mat3 rz = {{{c1, -s1, 0}, {s1, c1, 0}, {0, 0, 1}}};
    const Mat3 rx = {{{1, 0, 0}, {0, c2, -s2}, {0, s2, c2}}};
    return multiply(rx, rz);
}

}  // namespace

EllipsoidFrame ellipsoid_frame(const std::array<double, 9>& axes) {
    Mat3 a{};
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t i = 0; i < 3; ++i) a[k][i] = axes[3 * k + i];
    // Negative for a left-handed set of axes, which no rotation can reproduce. Reversing axis 0
    // alone then makes it right-handed and leaves the ellipsoid as it was.
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // A right-handed frame whose axis 1 points to x >= 0.
    if (det < 0)
        for (double& v : a[0]) v = -v;
    // Reversing axes 0 and 1 together changes the determinant's sign twice, so the frame stays
    // right-handed. An axis 1 of (-0.6, 0.8, 0) becomes (0.6, -0.8, 0), as onto_y requires.
    if (a[1][0] < 0)
        for (std::size_t k : {0u, 1u})
            for (double& v : a[k]) v = -v;
    EllipsoidFrame f;
    f.direction = a[1];
    const Mat3 m = onto_y(f.direction);
    // Ry(angle) = A M^T: its first column is (cos, 0, sin).
    double c = 0, s = 0;
    // These are the dot products of axes 0 and 2 with the first row of M. Having both lets atan2
    // recover the sign of the angle, which the cosine alone would lose.
    for (std::size_t k = 0; k < 3; ++k) {
        c += a[0][k] * m[0][k];
        s += a[2][k] * m[0][k];
    }
    f.angle = std::atan2(s, c);
    return f;
}

// Undoes ellipsoid_frame, up to the signs of the axes. The direction may have any positive length
// because onto_y works with ratios, but its x has to be >= 0. axes is not touched when the result
// is false.
bool ellipsoid_axes(const EllipsoidFrame& frame, std::array<double, 9>& axes) {
    const auto& d = frame.direction;
    const double len = std::hypot(d[0], d[1], d[2]);
    if (!(len > 0) || !std::isfinite(len) || !std::isfinite(frame.angle)) return false;
    const double c = std::cos(frame.angle), s = std::sin(frame.angle);
    const Mat3 ry = {{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}};
    const Mat3 a = multiply(ry, onto_y(d));
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t i = 0; i < 3; ++i) axes[3 * k + i] = a[k][i];
    return true;
}

// Does not look at e.valid, so that check belongs to the caller. The centre maps onto itself, and
// a default correction returns p unchanged.
std::array<double, 3> apply_ellipsoid(const EllipsoidCorrection& e, const std::array<double, 3>& p) {
    std::array<double, 3> d{p[0] - e.centre[0], p[1] - e.centre[1], p[2] - e.centre[2]};
    std::array<double, 3> out{};
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = e.W[3 * i] * d[0] + e.W[3 * i + 1] * d[1] + e.W[3 * i + 2] * d[2] + e.centre[i];
    return out;
}

// The input channels are not written, so a second run with another correction starts from the same
// values instead of adding to the first. The correction must be in counts, as the samples go in
// unscaled.
bool ellipsoid_correct_split(ChannelStore& store, const EllipsoidCorrection& e) {
    if (!e.valid) return false;
    const std::int64_t T = store.target_events;
    const std::int32_t* in[3] = {store.channel(134), store.channel(135), store.channel(136)};
    std::int32_t* out[3] = {store.channel(ch::mag_ellipsoid_x), store.channel(ch::mag_ellipsoid_x + 1),
                            store.channel(ch::mag_ellipsoid_x + 2)};
    std::int32_t* used[3] = {store.channel(ch::mag_x), store.channel(ch::mag_x + 1), store.channel(ch::mag_x + 2)};
    for (std::int64_t i = 0; i < T; ++i) {
        const auto p = apply_ellipsoid(e, {static_cast<double>(in[0][i]), static_cast<double>(in[1][i]),
                                           static_cast<double>(in[2][i])});
        for (std::size_t a = 0; a < 3; ++a) used[a][i] = out[a][i] = to_channel(p[a]);
    }
    return true;
}

namespace {

bool parse_number(std::string_view s, double& v) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    // from_chars does not skip blanks, hence the trimming. The whole field must be consumed, so
    // "12abc" and an empty field fail, and a parsed infinity or NaN is refused as well. v may have
    // changed even when the result is false.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// Returns views into the caller's text, valid only as long as that text. The result has at least
// one entry, which makes taking field 0 of any line valid; "3," gives "3" and an empty field.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = line.find(',', at);
        out.push_back(line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    return out;
}

}  // namespace

// Blank lines at the end are dropped, but one among the announced centroids counts as a line and
// fails for lack of fields. Lines after the announced number are ignored. When a later line fails,
// centroids still holds the earlier ones, so callers must look at ok first.
CentroidFile parse_centroid_csv(const std::string& text) {
    CentroidFile f;
    std::vector<std::string_view> lines;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    double count = 0;
    const std::string_view announced = lines.empty() ? std::string_view() : fields(lines[0])[0];
    if (lines.empty() || !parse_number(announced, count) || count != std::floor(count) || count < 0) {
        f.error = "the first line does not start with the number of centroids";
        return f;
    }
    // Checked before any conversion: the count may be any number up to 1e308. The message repeats
    // it as the file writes it.
    if (count > static_cast<double>(max_centroids)) {
        std::string written(announced);
        std::erase_if(written, [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
        f.error = "it announces " + written + " centroids, more than the " + std::to_string(max_centroids) +
                  " the program keeps";
        return f;
    }
    const auto n = static_cast<std::size_t>(count);
    if (lines.size() - 1 < n) {
        f.error = "it announces " + std::to_string(n) + " centroids but holds " + std::to_string(lines.size() - 1) + " lines";
        return f;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const auto fs = fields(lines[k + 1]);
        double v[11];
        // More than 11 fields are accepted, because the comma that centroid_file_text puts after
        // the last number yields an empty twelfth one.
        if (fs.size() < 11) {
            f.error = "line " + std::to_string(k + 2) + " holds fewer than 11 numbers";
            return f;
        }
        for (std::size_t j = 0; j < 11; ++j)
            if (!parse_number(fs[j], v[j])) {
                f.error = "line " + std::to_string(k + 2) + " holds a field that is not a number";
                return f;
            }
        Centroid c;
        for (std::size_t j = 0; j < 3; ++j) c.xyz[j] = v[j];
        for (std::size_t j = 0; j < 8; ++j) c.time_and_pressure[j] = v[3 + j];
        f.centroids.push_back(c);
    }
    f.ok = true;
    return f;
}

// Only to is limited here. from must be an existing sample, since its time and pressure are read
// even if the summing loop runs over nothing.
Centroid centroid_of_range(const ChannelStore& store, std::int64_t from, std::int64_t to) {
    Centroid c;
    to = std::min<std::int64_t>(to, store.target_events - 1);
    double s[3] = {0, 0, 0};
    for (std::int64_t i = from; i <= to; ++i)
        for (int k = 0; k < 3; ++k) s[k] += store.channel(ch::mag_norm_x + k)[i] / g_counts;
    const double len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    // Vectors that cancel out have no direction, so the result is zeros and not a division by
    // zero.
    for (std::size_t k = 0; k < 3; ++k) c.xyz[k] = len > 0 ? s[k] / len : 0;
    auto at = [&store](int channel, std::int64_t i) { return static_cast<double>(store.channel(channel)[i]); };
    // The order is that of the columns in the centroid file. A pressure channel value of 250000
    // becomes 2.
    c.time_and_pressure = {at(ch::hour, from),   at(ch::minute, from), at(ch::second, from),
                           std::trunc(at(ch::pressure, from) / 100000.0),
                           at(ch::hour, to),     at(ch::minute, to),   at(ch::second, to),
                           std::trunc(at(ch::pressure, to) / 100000.0)};
    return c;
}

std::string centroid_file_text(const std::vector<Centroid>& centroids) {
    std::string out = std::to_string(centroids.size()) + ",\r\n";
    char buf[64];
    auto number = [&](double v) {
        // to_chars writes a decimal point whatever the locale, so a number cannot be split by the
        // comma separator. With 8 significant digits 0.123456789 is written as 0.12345679.
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 8);
        out.append(buf, r.ptr);
        out.push_back(',');
    };
    for (const Centroid& c : centroids) {
        for (double v : c.xyz) number(v);
        for (double v : c.time_and_pressure) number(v);
        out += "\r\n";
    }
    return out;
}

}  // namespace vekt
