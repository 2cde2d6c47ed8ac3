/*
 * Builds and combines 4x4 transforms for row vectors (p' = p * M), so translation lives in row 3
 * and MatrixMultiply(a, b) applies a before b. The look-at and orthographic builders give view and
 * projection matrices, and TransformPoint applies any of these matrices to a point.
 */
#include "platform/graphics/Matrix.h"

#include <cmath>

namespace Platform::Graphics {

Matrix MatrixIdentity()
{
    // Every element starts at zero, so only the diagonal needs setting.
    Matrix r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
    return r;
}

Matrix MatrixTranslation(float x, float y, float z)
{
    Matrix r = MatrixIdentity();
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix MatrixScaling(float sx, float sy, float sz)
{
    Matrix r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    // Built from zeros rather than the identity, so the 1 that carries w through is set by hand.
    r.m[3][3] = 1.0f;
    return r;
}

Matrix MatrixRotationZ(float radians)
{
    Matrix r = MatrixIdentity();
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

Matrix MatrixMultiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

Matrix MatrixOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf)
{
    Matrix m = MatrixIdentity();
    // Maps [l, r] and [b, t] to [-1, 1] and [zn, zf] to [0, 1]: with l = 0 and r = 100, x = 100
    // gives 100 * 0.02 - 1 = 1 and x = 0 gives -1.
    m.m[0][0] = 2.0f / (r - l);
    m.m[1][1] = 2.0f / (t - b);
    m.m[2][2] = 1.0f / (zf - zn);
    m.m[3][0] = (l + r) / (l - r);
    m.m[3][1] = (t + b) / (b - t);
    m.m[3][2] = zn / (zn - zf);
    return m;
}

namespace {
Vector3 Normalize(Vector3 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f) return v;
    return {v.x / length, v.y / length, v.z / length};
}
Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

Matrix MatrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up)
{
    const Vector3 z = Normalize({at.x - eye.x, at.y - eye.y, at.z - eye.z});
    const Vector3 x = Normalize(Cross(up, z));
    // y needs no normalising, because z and x are unit length and perpendicular; the exception is
    // an up that is parallel to the view direction, where the cross product is zero and x stays
    // zero.
    const Vector3 y = Cross(z, x);
    Matrix m = MatrixIdentity();
    m.m[0][0] = x.x; m.m[0][1] = y.x; m.m[0][2] = z.x;
    m.m[1][0] = x.y; m.m[1][1] = y.y; m.m[1][2] = z.y;
    m.m[2][0] = x.z; m.m[2][1] = y.z; m.m[2][2] = z.z;
    // Minus the eye expressed in the new axes, so the eye itself maps to the origin.
    m.m[3][0] = -Dot(x, eye);
    m.m[3][1] = -Dot(y, eye);
    m.m[3][2] = -Dot(z, eye);
    return m;
}

void TransformPoint(const Matrix& m, float x, float y, float z, float out[4])
{
    // The implicit w = 1 makes row 3 add in; out[3] is the w a caller divides by.
    for (int j = 0; j < 4; ++j) out[j] = x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j] + m.m[3][j];
}

}  // namespace Platform::Graphics
