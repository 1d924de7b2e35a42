/*
 * Moves the simulated boxes of a scene forward in short substeps and answers overlap, ground,
 * velocity and ray queries on the same objects. Each substep integrates the bodies, fixes the
 * rotated box of each collider, collects candidate pairs and sweeps over them, where Intersects
 * supplies the normal and depth with which ResolveCollision changes both objects in place. Later
 * pairs see the corrections of earlier ones, so the pair order is part of the result. The overlap,
 * ground and ray queries build their boxes anew from the vertices and keep nothing between calls.
 */
#include "runtime/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

physics phy;

namespace {

// A frame of 1/60 s runs as two substeps; the last substep of a frame takes whatever time is left.
constexpr float kSubstep = 1.0f / 120.0f;
// Longer frames are cut to this, which bounds the work at about 12 substeps; the simulation then
// runs slower than real time.
constexpr float kMaxFrame = 0.1f;
constexpr int kMaxSweeps = 4;
constexpr float kMaxAngularSpeed = 8.0f;
// The square of 0.03 radians per second, compared with a squared length to save the root.
constexpr float kRestAngularSpeedSq = 9e-4f;
// Penetration that position correction leaves in place: a depth of 0.0101 is corrected by 0.01.
constexpr float kSlop = 1e-4f;
constexpr float kFriction = 0.35f;
constexpr float kAngularRetention = 0.8f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kFloatMax = std::numeric_limits<float>::max();
// Broad-phase boxes grow by this much, plus a share of their size and distance from the origin
// that covers the rounding of the separating-axis test.
constexpr float kBroadMargin = 0.01f;
constexpr float kBroadMarginPerUnit = 1e-5f;

struct LocalBounds {
    float3 center{0, 0, 0};
    float3 half{0.5f, 0.5f, 0.5f};
};

// The box need not be centred on the object's origin. An object without vertices gets a unit cube
// around it.
LocalBounds BoundsOf(const shapeProp& s) {
    if (s.vert.empty()) return {};
    float3 lo{kFloatMax, kFloatMax, kFloatMax}, hi{-kFloatMax, -kFloatMax, -kFloatMax};
    for (const float4& v : s.vert) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

float3 NormalizedOrZero(float3 v) {
    const float len = length(v);
    return len > 1e-7f ? v / len : float3{0, 0, 0};
}

// The box of an object with its centre still relative to the object's position.
physics::OBB FrameOf(const shapeProp& s, const LocalBounds& b) {
    const float x = s.rotation.x * kDegToRad, y = s.rotation.y * kDegToRad, z = s.rotation.z * kDegToRad;
    const float cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y), cz = std::cos(z),
                sz = std::sin(z);
    // Rows of Rx * Ry * Rz in the row-vector convention.
    const float3 rx[3] = {{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}};
    const float3 ry[3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
    const float3 rz[3] = {{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}};
    // Multiplies a row vector by a matrix given as rows. Row i of the product is where local axis
    // i points: with only z turned by 90 degrees, local x becomes world y.
    auto times = [](const float3& row, const float3 (&m)[3]) { return m[0] * row.x + m[1] * row.y + m[2] * row.z; };
    float3 r[3];
    for (int i = 0; i < 3; ++i) r[i] = times(times(rx[i], ry), rz);

    physics::OBB box;
    for (int i = 0; i < 3; ++i) box.axes[i] = NormalizedOrZero(r[i]);
    // The centre follows the sign of the scale, the half extents only its size: at scale -2,
    // centre 1 and half extent 0.5 become -2 and 1.
    const float3 c = b.center * s.scale;
    box.center = r[0] * c.x + r[1] * c.y + r[2] * c.z;
    box.halfExtents = b.half * float3{std::fabs(s.scale.x), std::fabs(s.scale.y), std::fabs(s.scale.z)};
    return box;
}

physics::OBB Placed(const physics::OBB& frame, const shapeProp& s) {
    physics::OBB box = frame;
    box.center = box.center + s.position;
    return box;
}

physics::OBB BoxFrom(const shapeProp& s, const LocalBounds& b) { return Placed(FrameOf(s, b), s); }

// Half the length of the box's shadow on the axis, which must have unit length. A cube with half
// extents 0.5, turned 45 degrees about z, reaches about 0.707 along x.
[[gnu::always_inline]] inline float Radius(const physics::OBB& box, const float3& axis) {
    return std::fabs(dot(box.axes[0], axis)) * box.halfExtents.x + std::fabs(dot(box.axes[1], axis)) * box.halfExtents.y +
           std::fabs(dot(box.axes[2], axis)) * box.halfExtents.z;
}

// Zero stands for a body that cannot be pushed. A simulated body with a mass of zero, below zero
// or NaN counts as mass 1.
float InverseMass(const shapeProp& s) {
    if (!s.physics) return 0;
    return s.mass > 0 ? 1.0f / s.mass : 1.0f;
}

// The finite check comes first because clamp would pass NaN through.
float ClampedRestitution(const shapeProp& s) {
    if (!std::isfinite(s.restitution)) return 0;
    return std::clamp(s.restitution, 0.0f, 1.0f);
}

// Velocity of the point at offset r from the centre. An object that is not simulated counts as
// still even when its velocity field is set, as AddImpulse can do.
float3 ContactVelocity(const shapeProp& s, const float3& r) {
    if (!s.physics) return {0, 0, 0};
    return s.velocity + cross(s.angularVelocity, r);
}

void CapAngularSpeed(float3& w) {
    if (dot(w, w) > kMaxAngularSpeed * kMaxAngularSpeed) w = NormalizedOrZero(w) * kMaxAngularSpeed;
}

// The sky box surrounds the scene; it neither collides nor stops rays.
bool IsCollider(const shapeProp& s) { return s.type != kSkybox; }

bool IsFiniteBox(const physics::OBB& b) {
    return isfinite(b.center) && isfinite(b.halfExtents) && isfinite(b.axes[0]) && isfinite(b.axes[1]) &&
           isfinite(b.axes[2]);
}

// A body whose state went non-finite is put back at rest rather than spreading NaN through contacts.
void KeepFinite(shapeProp& s) {
    if (!isfinite(s.velocity)) s.velocity = {0, 0, 0};
    if (!isfinite(s.angularVelocity)) s.angularVelocity = {0, 0, 0};
    if (!isfinite(s.acceleration)) s.acceleration = {0, 0, 0};
}

// A box whose frame is fixed for the sweeps of a substep; only the position still moves.
struct Frame {
    physics::OBB box;  // centre without the position
    bool usable = false;
};

physics::OBB Placed(const Frame& f, const shapeProp& s) { return Placed(f.box, s); }

struct Aabb {
    float3 lo, hi;
};

float MaxAbs(const float3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// Candidate pairs of the collision sweeps: the pairs (i < j, in sweep order) whose boxes, grown by
// a margin, overlapped when they were collected, and of which at least one is simulated. A pair
// left out had grown boxes apart on a world axis, so its plain bounding boxes were more than the
// sum of the two margins apart. While no body has moved more than half its margin on any axis
// since, those boxes stay apart by more than half that sum, so the boxes themselves are separated
// by at least that much along one of the separating-axis test's axes and the test finds them
// apart: leaving the pair out changes nothing. A correction that moves a body further starts a
// new collection, and the sweep goes on with the pairs after the current one.
class CandidatePairs {
public:
    // Collect rewrites this list, so an entry needed afterwards has to be copied out first.
    const std::vector<std::pair<uint32_t, uint32_t>>& pairs() const { return pairs_; }

    // A sort-and-sweep along x instead of testing every pair.
    void Collect(const std::vector<shapeProp>& scene, const std::vector<Frame>& frames) {
        // These arrays are indexed by scene position. Entries of skipped objects may be stale, but
        // no pair refers to them.
        boxes_.resize(scene.size());
        collectedAt_.resize(scene.size());
        slack_.resize(scene.size());
        order_.clear();
        for (uint32_t i = 0; i < scene.size(); ++i) {
            if (!frames[i].usable) continue;
            const physics::OBB obb = Placed(frames[i], scene[i]);
            // A NaN bound would break the ordering that the sort below requires.
            if (!IsFiniteBox(obb)) continue;
            float3 extent{0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                // Adding up the absolute half axes gives the half size of the world-aligned box
                // around the turned one.
                const float3 a = obb.axes[k] * obb.halfExtents[k];
                extent += float3{std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
            }
            // A box centred 100 units out with an extent of 1 gets 0.01 + 0.00001 * 101 = 0.01101.
            const float margin = kBroadMargin + kBroadMarginPerUnit * (MaxAbs(obb.center) + MaxAbs(extent));
            extent += float3{margin, margin, margin};
            boxes_[i] = {obb.center - extent, obb.center + extent};
            collectedAt_[i] = scene[i].position;
            slack_[i] = margin * 0.5f;
            order_.push_back(i);
        }
        std::sort(order_.begin(), order_.end(),
                  [&](uint32_t a, uint32_t b) { return boxes_[a].lo.x < boxes_[b].lo.x; });
        pairs_.clear();
        for (size_t k = 0; k < order_.size(); ++k) {
            const uint32_t i = order_[k];
            const Aabb& a = boxes_[i];
            // Boxes are ordered by their low x, so the first one that starts beyond a ends the
            // scan. With x ranges 0..2, 1..3 and 2.5..4, the first box meets only the second, and
            // the second also meets the third.
            for (size_t m = k + 1; m < order_.size() && boxes_[order_[m]].lo.x <= a.hi.x; ++m) {
                const uint32_t j = order_[m];
                if (!scene[i].physics && !scene[j].physics) continue;
                const Aabb& b = boxes_[j];
                if (a.lo.y > b.hi.y || b.lo.y > a.hi.y || a.lo.z > b.hi.z || b.lo.z > a.hi.z) continue;
                pairs_.emplace_back(std::min(i, j), std::max(i, j));
            }
        }
        // Back to scene order, so that results do not depend on x positions; the upper_bound
        // search in updatePhysics also needs this order.
        std::sort(pairs_.begin(), pairs_.end());
    }

    // True when the body has moved more than half its margin since the collection.
    bool Strayed(const shapeProp& s, uint32_t i) const { return MaxAbs(s.position - collectedAt_[i]) > slack_[i]; }

private:
    std::vector<Aabb> boxes_;
    std::vector<float3> collectedAt_;
    std::vector<float> slack_;
    std::vector<uint32_t> order_;
    std::vector<std::pair<uint32_t, uint32_t>> pairs_;
};

// With duplicate ids the first object wins. The pointer is good only while the vector is not
// resized.
const shapeProp* FindShape(const std::vector<shapeProp>* scene, uint64_t id) {
    for (const shapeProp& s : *scene)
        if (s.meshId == id) return &s;
    return nullptr;
}

}  // namespace

float3 physics::Cross(const float3& a, const float3& b) { return cross(a, b); }

physics::OBB physics::MakeOBB(const shapeProp& shape) { return BoxFrom(shape, BoundsOf(shape)); }

// Tries 15 axes: three face normals of each box and the nine cross products of their edges. The
// first axis with a gap ends the test with normal and depth unwritten; boxes that just touch count
// as overlapping.
bool physics::Intersects(const OBB& a, const OBB& b, float3& normal, float& depth) {
    const float3 d = b.center - a.center;
    float best = kFloatMax;
    float3 bestAxis{0, 0, 0};
    auto testAxis = [&](const float3& axis) {
        const float lenSq = dot(axis, axis);
        // Parallel edges have no usable cross product; the face normals already cover that
        // direction.
        if (lenSq < 1e-10f) return true;
        const float3 l = axis / std::sqrt(lenSq);
        const float side = dot(l, d);
        // The axis is normalised first so that overlaps compare as lengths. Unit cubes with
        // centres 0.9 apart along x overlap by 0.5 + 0.5 - 0.9 = 0.1.
        const float overlap = Radius(a, l) + Radius(b, l) - std::fabs(side);
        if (overlap < 0) return false;
        // The smallest overlap is the shortest way out. On a tie the earlier axis stays, so face
        // normals win over edge pairs.
        if (overlap < best) {
            best = overlap;
            bestAxis = side < 0 ? -l : l;
        }
        return true;
    };
    for (const float3& axis : a.axes)
        if (!testAxis(axis)) return false;
    for (const float3& axis : b.axes)
        if (!testAxis(axis)) return false;
    for (const float3& i : a.axes)
        for (const float3& j : b.axes)
            if (!testAxis(cross(i, j))) return false;
    normal = bestAxis;
    depth = best;
    return true;
}

// Reduces the contact to one point: the middle of the shared span on two tangents, and midway
// between the facing sides along n.
float3 physics::ContactPoint(const OBB& a, const OBB& b, const float3& n) {
    // A helper axis nearly parallel to n would make the cross product vanish. When x of a unit
    // normal is 0.7 or more, its y is at most about 0.714, so the y axis is far enough away.
    const float3 aux = std::fabs(n.x) < 0.7f ? float3{1, 0, 0} : float3{0, 1, 0};
    const float3 t1 = NormalizedOrZero(cross(n, aux));
    const float3 t2 = cross(n, t1);
    auto along = [&](const float3& axis) {
        const float ca = dot(a.center, axis), cb = dot(b.center, axis);
        const float ra = Radius(a, axis), rb = Radius(b, axis);
        // Spans -1..1 and 0.5..3 share 0.5..1, which gives 0.75.
        const float lo = std::max(ca - ra, cb - rb), hi = std::min(ca + ra, cb + rb);
        return hi >= lo ? (lo + hi) * 0.5f : (ca + cb) * 0.5f;
    };
    const float onNormal = ((dot(a.center, n) + Radius(a, n)) + (dot(b.center, n) - Radius(b, n))) * 0.5f;
    return n * onNormal + t2 * along(t2) + t1 * along(t1);
}

// Applies the inverse inertia of a solid box, axis by axis in the box's own frame. A unit cube of
// mass 1 has 3 / (0.25 + 0.25) = 6 on each axis. Zero for objects not simulated, so contacts never
// spin them.
float3 physics::InverseInertiaWorld(const shapeProp& shape, const OBB& box, const float3& v) {
    if (!shape.physics) return {0, 0, 0};
    const float m = shape.mass > 0 ? shape.mass : 1.0f;
    const float3& h = box.halfExtents;
    const float sq[3] = {h.y * h.y + h.z * h.z, h.x * h.x + h.z * h.z, h.x * h.x + h.y * h.y};
    float3 result{0, 0, 0};
    for (int i = 0; i < 3; ++i) result += box.axes[i] * (dot(v, box.axes[i]) * 3.0f / (sq[i] * m + 1e-8f));
    return result;
}

void physics::ResolveCollision(shapeProp& a, shapeProp& b, const OBB& boxA, const OBB& boxB, const float3& n,
                               float depth) {
    const float invA = InverseMass(a), invB = InverseMass(b);
    const float s = invA + invB;
    if ((!a.physics && !b.physics) || !(s > 0)) return;

    // The push is shared by inverse mass: masses 1 and 3 take three quarters and one quarter of
    // it, and an object not simulated takes none.
    const float k = std::max(depth - kSlop, 0.0f) / s;
    a.position -= n * (k * invA);
    b.position += n * (k * invB);

    // The boxes still have their centres from before the push above, so the point and both arms
    // belong to the same placement.
    const float3 p = ContactPoint(boxA, boxB, n);
    const float3 rA = p - boxA.center, rB = p - boxB.center;
    const float vn = dot(ContactVelocity(b, rB) - ContactVelocity(a, rA), n);
    // Bodies already moving apart keep their velocities; only the overlap was corrected.
    if (!(vn < 0)) return;

    const float3 rememberedA = a.angularVelocity, rememberedB = b.angularVelocity;
    // Gives the change in relative speed along dir per unit of impulse, linear and turning parts
    // together. It is therefore a divisor for impulses.
    auto effectiveMass = [&](const float3& dir) {
        return s + dot(dir, cross(InverseInertiaWorld(a, boxA, cross(rA, dir)), rA)) +
               dot(dir, cross(InverseInertiaWorld(b, boxB, cross(rB, dir)), rB));
    };
    const float kn = effectiveMass(n);
    if (!(kn > 1e-8f)) return;

    // Slow contacts do not bounce, which lets bodies settle. Above speed 1 the two values
    // multiply: 0.5 and 0.8 give 0.4.
    const float e = vn < -1.0f ? ClampedRestitution(a) * ClampedRestitution(b) : 0.0f;
    // With vn = -2, e = 0.4 and kn = 1 the impulse is 2.8, and the bodies part at 0.8.
    const float j = -(1.0f + e) * vn / kn;
    const float3 impulse = n * j;
    a.velocity -= impulse * invA;
    b.velocity += impulse * invB;
    a.angularVelocity -= InverseInertiaWorld(a, boxA, cross(rA, impulse));
    b.angularVelocity += InverseInertiaWorld(b, boxB, cross(rB, impulse));

    // Read again, because the normal impulse has just changed the velocities.
    const float3 vr = ContactVelocity(b, rB) - ContactVelocity(a, rA);
    const float3 vt = vr - n * dot(n, vr);
    const float vtLen = length(vt);
    if (vtLen > 1e-6f) {
        const float3 t = vt / vtLen;
        const float kt = effectiveMass(t);
        if (kt > 1e-8f) {
            // Friction stops the slide if it can, but is limited to 0.35 of the normal impulse.
            // With j = 2 and kt = 1 the limit is 0.7: a slide of 0.5 stops, one of 3 drops to 2.3.
            const float jt = std::min(kFriction * j, vtLen / kt);
            const float3 f = t * jt;
            a.velocity += f * invA;
            b.velocity -= f * invB;
            a.angularVelocity += InverseInertiaWorld(a, boxA, cross(rA, f));
            b.angularVelocity -= InverseInertiaWorld(b, boxB, cross(rB, f));
        }
    }
    // Only the change made by this contact is reduced, not the spin from before: 2 raised to 7
    // ends at 6.
    a.angularVelocity = rememberedA + (a.angularVelocity - rememberedA) * kAngularRetention;
    b.angularVelocity = rememberedB + (b.angularVelocity - rememberedB) * kAngularRetention;
}

bool physics::RayIntersectsShape(const float* origin, const float* direction, const shapeProp& shape, float& t) {
    if (!origin || !direction) return false;
    float3 dir{direction[0], direction[1], direction[2]};
    const float lenSq = dot(dir, dir);
    if (!std::isfinite(lenSq) || !(lenSq > 1e-12f)) return false;
    dir = dir / std::sqrt(lenSq);
    const float3 o{origin[0], origin[1], origin[2]};
    const OBB box = MakeOBB(shape);
    // Starting at 0 rejects boxes behind the origin and yields 0 from inside.
    float tmin = 0, tmax = kFloatMax;
    for (int i = 0; i < 3; ++i) {
        const float e = dot(box.axes[i], dir), f = dot(box.axes[i], o - box.center), h = box.halfExtents[i];
        // The ray runs parallel to this pair of faces, so it lies between them or misses; dividing
        // by e would blow up.
        if (std::fabs(e) <= 1e-8f) {
            if (f < -h || f > h) return false;
            continue;
        }
        // Entry and exit distance for this pair of faces. With f = -5, h = 1 and e = 1 they are 4
        // and 6; a negative e swaps them.
        float t1 = (-h - f) / e, t2 = (h - f) / e;
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    t = tmin;
    return true;
}

void physics::updatePhysics(std::vector<shapeProp>& scene, float dt) {
    if (!std::isfinite(dt) || !(dt > 0)) return;
    dt = std::min(dt, kMaxFrame);
    if (!(dt > 1e-6f)) return;

    // Vertices do not change while simulating: their bounds are taken once per frame.
    std::vector<LocalBounds> bounds(scene.size());
    for (size_t i = 0; i < scene.size(); ++i) bounds[i] = BoundsOf(scene[i]);
    std::vector<Frame> frames(scene.size());
    CandidatePairs candidates;

    float rest = dt;
    while (rest > 1e-6f) {
        const float h = kSubstep < rest ? kSubstep : rest;
        rest -= h;
        // Exponential damping gives the same loss however a span of time is divided into substeps.
        const float dl = std::exp(-linearAirResistance * h), da = std::exp(-angularAirResistance * h);

        for (shapeProp& s : scene) {
            if (!s.physics) continue;
            // Acceleration set from outside acts for one substep only, since it is cleared below;
            // gravity is added anew each time.
            s.acceleration += gravity;
            s.velocity = (s.velocity + s.acceleration * h) * dl;
            s.position += s.velocity * h;
            CapAngularSpeed(s.angularVelocity);
            s.angularVelocity *= da;
            // Keeps angles within -180..180 degrees: 179 + 3 becomes -178.
            for (int k = 0; k < 3; ++k)
                s.rotation[k] = std::remainder(s.rotation[k] + s.angularVelocity[k] * h * kRadToDeg, 360.0f);
            s.acceleration = {0, 0, 0};
            KeepFinite(s);
        }

        // Rotation and scale stay fixed through the sweeps, so a box placed at the current
        // position equals a fresh MakeOBB without redoing the rotation.
        for (size_t i = 0; i < scene.size(); ++i) {
            frames[i].usable = IsCollider(scene[i]);
            if (frames[i].usable) frames[i].box = FrameOf(scene[i], bounds[i]);
        }
        candidates.Collect(scene, frames);
        for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
            bool resolved = false;
            for (size_t k = 0; k < candidates.pairs().size(); ++k) {
                // A copy, because Collect may replace the list while i and j are still needed.
                const auto [i, j] = candidates.pairs()[k];
                const OBB a = Placed(frames[i], scene[i]), b = Placed(frames[j], scene[j]);
                float3 normal;
                float depth = 0;
                if (!Intersects(a, b, normal, depth)) continue;
                ResolveCollision(scene[i], scene[j], a, b, normal, depth);
                KeepFinite(scene[i]);
                KeepFinite(scene[j]);
                resolved = true;
                if (candidates.Strayed(scene[i], i) || candidates.Strayed(scene[j], j)) {
                    candidates.Collect(scene, frames);
                    const auto& pairs = candidates.pairs();
                    // Resumes after the current pair. If (2,5) is now at index 1, k becomes 1 and
                    // the loop's increment moves on to 2. If no pair sorts up to the current one,
                    // k wraps around and the increment brings it to 0.
                    k = static_cast<size_t>(std::upper_bound(pairs.begin(), pairs.end(), std::pair{i, j}) -
                                            pairs.begin()) - 1;
                }
            }
            // Any overlap counts as resolved, even one within the slop, so resting bodies usually
            // take all the sweeps.
            if (!resolved) break;
        }

        for (shapeProp& s : scene) {
            if (!s.physics) continue;
            // Contacts may have added spin since the cap during integration.
            CapAngularSpeed(s.angularVelocity);
            if (dot(s.angularVelocity, s.angularVelocity) < kRestAngularSpeedSq) s.angularVelocity = {0, 0, 0};
        }
    }
}

namespace physics_queries {

bool Overlap(const std::vector<shapeProp>* scene, uint64_t a, uint64_t b) {
    if (!scene || a == kNoId || b == kNoId) return false;
    const shapeProp* sa = FindShape(scene, a);
    const shapeProp* sb = FindShape(scene, b);
    if (!sa || !sb) return false;
    float3 normal;
    float depth;
    return physics::Intersects(physics::MakeOBB(*sa), physics::MakeOBB(*sb), normal, depth);
}

bool Fallen(const std::vector<shapeProp>* scene, uint64_t id) {
    if (!scene || id == kNoId) return false;
    const shapeProp* s = FindShape(scene, id);
    if (!s || !s->physics || !std::isfinite(s->velocity.y) || s->velocity.y > 0.05f) return false;
    // Lowering the box by 0.04 lets a body hovering just above its support count as standing: a
    // gap of 0.01 shows up as a depth of 0.03.
    physics::OBB lowered = physics::MakeOBB(*s);
    lowered.center.y -= 0.04f;
    for (const shapeProp& other : *scene) {
        if (other.meshId == id || !IsCollider(other)) continue;
        float3 normal;
        float depth;
        // The normal points from the body to the other object, so y of -0.5 or less means support
        // within 60 degrees of straight down. The depth limit leaves out overlaps deeper than the
        // lowering explains.
        if (physics::Intersects(lowered, physics::MakeOBB(other), normal, depth) && normal.y <= -0.5f &&
            depth <= 0.041f)
            return true;
    }
    return false;
}

bool AddImpulse(std::vector<shapeProp>* scene, uint64_t id, const float* impulse) {
    if (!impulse || !scene) return false;
    const float3 v{impulse[0], impulse[1], impulse[2]};
    if (!isfinite(v)) return false;
    for (shapeProp& s : *scene)
        if (s.meshId == id) {
            // Added as a change of velocity, without dividing by mass.
            s.velocity += v;
            return true;
        }
    return false;
}

bool GetVelocity(const std::vector<shapeProp>* scene, uint64_t id, float* velocity) {
    if (!velocity || !scene) return false;
    const shapeProp* s = FindShape(scene, id);
    if (!s) return false;
    velocity[0] = s->velocity.x;
    velocity[1] = s->velocity.y;
    velocity[2] = s->velocity.z;
    return true;
}

// Invalid arguments leave the outputs untouched, while a miss writes kNoId and 0.
bool Raycast(const std::vector<shapeProp>* scene, const float* origin, const float* direction, float maxDistance,
             uint64_t* id, float* distance) {
    if (!scene || !origin || !direction || !id || !distance) return false;
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(origin[k]) || !std::isfinite(direction[k])) return false;
    if (!std::isfinite(maxDistance) || !(maxDistance > 0)) return false;
    float best = kFloatMax;
    const shapeProp* hit = nullptr;
    for (const shapeProp& s : *scene) {
        if (!IsCollider(s)) continue;
        float t = 0;
        // On equal distances the object earlier in the scene is kept.
        if (physics::RayIntersectsShape(origin, direction, s, t) && t < best && t <= maxDistance) {
            best = t;
            hit = &s;
        }
    }
    *id = hit ? hit->meshId : kNoId;
    *distance = hit ? best : 0;
    return hit != nullptr;
}

}  // namespace physics_queries
