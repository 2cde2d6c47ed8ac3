#pragma once

// 4x4 matrices in the row-vector convention (p' = p * M) with the classic D3DX formulas, so that
// transforms compose left to right: Multiply(a, b) applies a first, then b.

namespace Platform::Graphics {

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Matrix {
    float m[4][4] = {};

    bool operator==(const Matrix&) const = default;
};

Matrix MatrixIdentity();
Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float sx, float sy, float sz);
// Rows (c, s, 0, 0), (-s, c, 0, 0): with y growing downwards a positive angle turns clockwise.
Matrix MatrixRotationZ(float radians);
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);
Matrix MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar);
Matrix MatrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up);

// The point (x, y, z, 1) times m, before the perspective divide.
void TransformPoint(const Matrix& m, float x, float y, float z, float out[4]);

}  // namespace Platform::Graphics
